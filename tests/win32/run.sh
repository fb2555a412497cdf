#!/usr/bin/env bash
# Builds nglist.exe with MinGW-w64 and tests it under Wine, in a Wine prefix
# of its own that is removed at the end:
#   - the Windows tests, with D: mapped onto a temporary directory, and
#     the listings' once more on one processor (no writes behind);
#   - the end-to-end tests of the Linux build, run against nglist.exe;
#   - the sample converted by both builds, which must agree byte for byte
#     but for the drive in the file line and the console's line ends;
#   - names and header texts on a console (a terminal of the test's own);
#   - the names tests once more in code page 932, from a Japanese locale.
# Installs the cross compiler and Wine when they are missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

. tests/machine.sh
. tests/win32/wine.sh
wine_install

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake > /dev/null
cmake --build build-win --parallel "$JOBS"
cmake -S . -B build > /dev/null
cmake --build build --parallel "$JOBS" --target cli_tests nglist

work=$(mktemp -d)
trap 'wine_stop; umount "$work/t" "$work/u" 2> /dev/null; rm -rf "$work"' EXIT
wine_prefix "$work/prefix"
mkdir "$work/d"
ln -s "$work/d" "$WINEPREFIX/dosdevices/d:"
# Symbolic links, which Wine shows but cannot make: D:\LINKS for the tests
# of where a listing may be written.
mkdir -p "$work/d/links/dir"
echo keep > "$work/d/links/target"
ln -s target "$work/d/links/file.txt"
ln -s nowhere "$work/d/links/dangling.txt"
ln -s dir "$work/d/links/dir.txt"
ln -s dir "$work/d/links/through"
# Names a host's file system allows and Windows does not: D:\ODD.  On
# Windows a colon names a stream of the file before it.
mkdir "$work/d/odd"
cp examples/SAMPLE.NG "$work/d/odd/a<b.ng"
cp examples/SAMPLE.NG "$work/d/odd/a:b.ng"
cp examples/SAMPLE.NG "$work/d/odd/what?.ng"
# Names that differ only in case, in a folder of the host's (case-sensitive):
# D:\CASE, each file holding its own name.
mkdir "$work/d/case"
for name in Beta.ng beta.ng Gamma.ng gamma.ng GAMMA.nG; do printf %s "$name" > "$work/d/case/$name"; done
# Listings' names in other cases, for the one a listing replaces: D:\TWINS,
# where none is in upper case, and D:\TWINS\UPPER, where one is.
mkdir -p "$work/d/twins/upper"
for name in Q.Txt Q.tXT q.txt; do printf %s "$name" > "$work/d/twins/$name"; done
for name in Q.tXT Q.TXT q.txt; do printf %s "$name" > "$work/d/twins/upper/$name"; done
# Two file systems of their own as T: and U:, each of whose first files
# takes the same number: T:\A.NG and the user's own U:\A.TXT, of one index
# and one time.  Mounted where the script may (as root).
volumes=
mkdir "$work/t" "$work/u"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=1m nglist-t "$work/t" 2> /dev/null &&
  mount -t tmpfs -o size=1m nglist-u "$work/u" 2> /dev/null; then
  cp examples/SAMPLE.NG "$work/t/A.NG"
  echo "the user's own" > "$work/u/A.TXT"
  touch -r "$work/t/A.NG" "$work/u/A.TXT"
  if [ "$(stat -c %i "$work/t/A.NG")" = "$(stat -c %i "$work/u/A.TXT")" ]; then
    volumes=yes
    ln -s "$work/t" "$WINEPREFIX/dosdevices/t:"
    ln -s "$work/u" "$WINEPREFIX/dosdevices/u:"
  fi
fi
wine_stop   # the next start sees the new drives

ctest --test-dir build-win --output-on-failure
# On one processor no thread writes behind: the listings once more so.
taskset -c 0 wine build-win/tests/win32/host_test.exe --gtest_filter='Listing*' > "$work/pinned.out" ||
  { cat "$work/pinned.out"; echo "listings on one processor failed"; exit 1; }
echo "nglist.exe: listings on one processor, written at once"
wine_stop   # a server it started would be held to that processor
# What no test can see from within Wine: the links are still links, and
# no scratch file of a listing was left behind.
for link in file.txt dangling.txt dir.txt through; do
  [ -L "$work/d/links/$link" ] || { echo "D:\\LINKS\\$link is no longer a link"; exit 1; }
done
if find "$work/d" -name '.nglist-*' | grep -q .; then
  echo "scratch files left behind:"; find "$work/d" -name '.nglist-*'; exit 1
fi
# One wineserver for all of them, started here: a test that limits the
# size of the files its run may write must not start one under the limit.
wineserver -p
NGLIST_WINE_EXE="$PWD/build-win/nglist.exe" build/tests/cli_tests

wine_same_as_linux "$PWD/examples/SAMPLE.NG" "$PWD/build/nglist" "$PWD/build-win/nglist.exe" "$work"
echo "nglist.exe: same listing and console text as the Linux build"

exe="$PWD/build-win/nglist.exe"

# A file on another volume with the database's index and time is not it:
# U:\A.TXT is replaced by T:\A.NG's listing.
if [ -n "$volumes" ]; then
  (cd "$work/u" && wine "$exe" 'T:\A.NG' > "$work/volumes.out" 2> "$work/volumes.err") ||
    { echo "another volume: status $?"; cat "$work/volumes.err"; exit 1; }
  cmp "$work/u/A.TXT" "$work/linux/SAMPLE.TXT"
  echo "nglist.exe: a file on another volume of the database's index and time is not taken for it"
else
  echo "nglist.exe: no two file systems of like numbers could be mounted; another volume not tried"
fi

# The console, through a terminal of the test's own: a name as the system
# spells it (CAFé.NG, not the ANSI byte read in the console's code page as
# CAFΘ.NG), and a header's text as its bytes read in the console's own code
# page (437 here, where 0xE9 is Θ).
mkdir "$work/tty"
{ printf 'NG'; head -c 6 /dev/zero; printf 'Caf\xe9'; head -c 366 /dev/zero; } > "$work/tty/café.ng"
(cd "$work/tty" && LC_ALL=C.UTF-8 script -qec "wine '$exe' café.ng" /dev/null > shown) ||
  { echo "console: status $?"; cat -v "$work/tty/shown"; exit 1; }
grep -q 'File          : .*\\CAFé\.NG' "$work/tty/shown" && grep -q 'Database Name : CafΘ' "$work/tty/shown" ||
  { echo "console: names or header texts shown wrongly:"; cat -v "$work/tty/shown"; exit 1; }
echo "nglist.exe: names on the console as the system spells them, header texts in the console's code page"

# Code page 932, from a Japanese locale of the test's own: a current
# directory whose name holds the byte of '\' (ソ is 83 5C) still gets the
# listing of a database elsewhere, and the database's folder is left as it
# was; the names tests run once more.
mkdir "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" > /dev/null 2>&1 || true
if [ -d "$work/locale/ja_JP.UTF-8" ]; then
  mkdir -p "$work/jp/ソフト" "$work/jp/lib"
  cp examples/SAMPLE.NG "$work/jp/lib/A.NG"
  echo keep > "$work/jp/lib/A.TXT"
  lib="Z:$(echo "$work/jp/lib" | tr / '\\')\\A.NG"
  (cd "$work/jp/ソフト" && LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8 wine "$exe" "$lib" > out 2> err) ||
    { echo "code page 932: status $?"; cat "$work/jp/ソフト/err"; exit 1; }
  [ "$(cat "$work/jp/lib/A.TXT")" = keep ] || { echo "code page 932: the database's folder was written"; exit 1; }
  cmp "$work/jp/ソフト/A.TXT" "$work/linux/SAMPLE.TXT"
  LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8 NGLIST_TEST_CODE_PAGE=932 wine build-win/nglist_test.exe \
    --gtest_filter='Nglist.NamesOfEveryCodePage*:Nglist.AnArgumentIsTheNameThatWasTyped:Nglist.PathForms*:Arguments.*'
  LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8 wine build-win/tests/win32/host_test.exe --gtest_filter='CodePage.*'
  echo "nglist.exe: code page 932, the listing in the current directory, names found and kept whole"
else
  echo "nglist.exe: no ja_JP locale could be made; code page 932 not tried"
fi

# Drives made after Wine's server has started, which its mount manager
# lists only moments later, as it does every drive in the first moments
# after a cold start: a pattern naming one, and a current directory on
# another, are converted all the same.
mkdir "$work/late1" "$work/late2" "$work/early"
cp examples/SAMPLE.NG "$work/late1/A.NG"
cp examples/SAMPLE.NG "$work/late2/B.NG"
wine_stop
wine cmd /c exit
ln -s "$work/late1" "$WINEPREFIX/dosdevices/l:"
ln -s "$work/late2" "$WINEPREFIX/dosdevices/m:"
(cd "$work/early" && wine "$exe" 'L:\A.NG' > out 2> err) || { echo "a drive made late: status $?"; cat "$work/early/err"; exit 1; }
(cd "$work/late2" && wine "$exe" B.NG > out 2> err) || { echo "a current drive made late: status $?"; cat "$work/late2/err"; exit 1; }
cmp "$work/early/A.TXT" "$work/linux/SAMPLE.TXT"
cmp "$work/late2/B.TXT" "$work/linux/SAMPLE.TXT"
echo "nglist.exe: drives not yet listed by Wine's mount manager are searched"
