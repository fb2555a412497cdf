#!/usr/bin/env bash
# Builds NGLIST.COM, and STDERR.COM that lets the tests see its standard
# error, then:
#   - tests it in DOSBox, headless, against the Linux build on the same
#     files (tests/dos/dos_test.cpp);
#   - makes nglist-VERSION-dos.zip and checks it as a user meets it: 8.3
#     names only, texts in plain ASCII with CR LF line ends and at most 80
#     columns, its NGLIST.COM converts the sample in DOSBox into the Linux
#     build's listing, and NGLIST *.* where it was unpacked leaves what it
#     holds as it was.
# Installs clang, lld, DOSBox, mkfs.fat and fsck.fat, mtools, groff and
# unzip when they are missing, through sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/machine.sh

need=()
command -v clang++ > /dev/null || need+=(clang)
command -v ld.lld > /dev/null || need+=(lld)
command -v objcopy > /dev/null || need+=(binutils)
command -v dosbox > /dev/null || need+=(dosbox)
command -v mkfs.fat > /dev/null || [ -x /sbin/mkfs.fat ] || need+=(dosfstools)
command -v mcopy > /dev/null || need+=(mtools)
command -v groff > /dev/null || need+=(groff-base)
command -v unzip > /dev/null || need+=(unzip)
[ ${#need[@]} -eq 0 ] || apt_install "${need[@]}"

cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake > /dev/null
cmake --build build-dos --target nglist stderr_com
cmake -S . -B build > /dev/null
cmake --build build --parallel "$JOBS" --target dos_tests nglist
echo "NGLIST.COM: $(stat -c %s build-dos/NGLIST.COM) bytes"
start=$(date +%s%N)
NGLIST_DOS_COM="$PWD/build-dos/NGLIST.COM" NGLIST_DOS_STDERR="$PWD/build-dos/STDERR.COM" build/tests/dos_tests
echo "DOSBox tests: $((($(date +%s%N) - start) / 1000000)) ms"

# The DOS zip.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build build-dos --target package > "$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-dos/CMakeCache.txt)
zip=build-dos/nglist-$version-dos.zip
names=$(unzip -Z1 "$zip" | LC_ALL=C sort)
if [ "$names" != "$(printf '%s\n' LICENSE.DOC NGLIST.COM NGLIST.DOC)" ]; then
  echo "$zip holds: $names" >&2; exit 1
fi
unzip -q "$zip" -d "$work/zip"
for text in LICENSE.DOC NGLIST.DOC; do
  file=$work/zip/$text
  if LC_ALL=C grep -q $'[^\r -~]' "$file" || [ "$(tr -cd '\n' < "$file" | wc -c)" != "$(grep -c $'\r$' "$file")" ] ||
     [ "$(tr -d '\r' < "$file" | wc -L)" -gt 80 ]; then
    echo "$text: not plain ASCII with CR LF line ends in 80 columns" >&2; exit 1
  fi
done
grep -q "^NAME" "$work/zip/NGLIST.DOC"
grep -q "NGLIST --help | --version | /?" "$work/zip/NGLIST.DOC"
cmp "$work/zip/NGLIST.COM" build-dos/NGLIST.COM

mkdir "$work/c" "$work/linux" "$work/home"
cp "$work/zip/NGLIST.COM" examples/SAMPLE.NG "$work/c/"
mkdir "$work/c/UNPACKED"
cp "$work/zip/"* "$work/c/UNPACKED/"
cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
captures=$work/home
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c $work/c
c:
NGLIST SAMPLE.NG > OUT
cd UNPACKED
NGLIST *.* > NUL
exit
CONF
HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "$work/dosbox.conf" > "$work/log" 2>&1 ||
  { cat "$work/log" >&2; exit 1; }
(cd "$work/linux" && "$OLDPWD/build/nglist" "$OLDPWD/examples/SAMPLE.NG" > out 2> /dev/null)
cmp "$work/c/SAMPLE.TXT" "$work/linux/SAMPLE.TXT"
diff <(sed 's/^File          : .*/File          : C:\\SAMPLE.NG/' "$work/linux/out") <(tr -d '\r' < "$work/c/OUT")
for file in "$work/zip/"*; do cmp "$file" "$work/c/UNPACKED/$(basename "$file")"; done
echo "$(basename "$zip"): $(stat -c %s "$zip") bytes, 8.3 names; its NGLIST.COM converts the sample as the Linux build does;" \
  "NGLIST *.* leaves what the zip holds"
