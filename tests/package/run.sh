#!/usr/bin/env bash
# Makes every package in scratch build directories and checks each as a user
# meets it:
#   - nglist-VERSION.tar.gz holds what git tracks; unpacked where there is no
#     .git, and with git unable to run, it configures, builds and passes its
#     tests, and the binary packages are made from it;
#   - nglist_VERSION_ARCH.deb: its control fields and files, no error from
#     lintian; unpacked into a root of its own, its nglist converts the sample
#     as the build's own does, and man renders its page;
#   - nglist-VERSION-win64.zip: its files, the texts with CR LF line ends,
#     the manual the man page as Windows users read it; its nglist.exe
#     converts the sample under Wine as the Linux build does, and
#     nglist *.* where it was unpacked leaves what it holds as it was;
#   - the README names each package.
# Installs what it needs when missing (lintian, man-db, dpkg-dev, unzip,
# groff, GoogleTest, MinGW-w64 and Wine).
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/machine.sh
. tests/win32/wine.sh
jobs=$JOBS
arch=$(dpkg --print-architecture)

missing=()
for tool in lintian:lintian man:man-db dpkg-shlibdeps:dpkg-dev unzip:unzip groff:groff-base; do
  command -v "${tool%%:*}" > /dev/null || missing+=("${tool#*:}")
done
[ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"
wine_install

work=$(mktemp -d)
trap 'wine_stop; rm -rf "$work"' EXIT

# Runs a command quietly, showing its output only when it fails; git cannot
# run in it.
quiet() {
  PATH="$work/nogit:$PATH" "$@" > "$work/log" 2>&1 || { cat "$work/log" >&2; return 1; }
}
mkdir "$work/nogit"
printf '#!/bin/sh\necho "git $*" >> %s/git-ran\nexit 1\n' "$work" > "$work/nogit/git"
chmod +x "$work/nogit/git"
# Fails, showing the difference, when a list is not the one expected.
same_list() { # what expected actual
  if [ "$2" != "$3" ]; then
    echo "$1: not as expected (-) but as found (+):" >&2
    diff <(echo "$2") <(echo "$3") >&2
    return 1
  fi
}
# Fails unless every line of the file ends in CR LF.
crlf() {
  [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ] &&
    [ "$(tr -cd '\n' < "$1" | wc -c)" = "$(grep -c $'\r$' "$1")" ] ||
    { echo "$1: not every line ends in CR LF" >&2; return 1; }
}

# The source package.
quiet cmake -S . -B "$work/config" -DBUILD_TESTING=OFF
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/config/CMakeCache.txt")
quiet cmake --build "$work/config" --target package_source
tarball=$work/config/nglist-$version.tar.gz
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  same_list "$tarball" "$(git ls-files | sort)" \
    "$(tar tzf "$tarball" | grep -v '/$' | sed "s|^nglist-$version/||" | sort)"
fi
tar xzf "$tarball" -C "$work"
src=$work/nglist-$version
if [ -n "$(find "$work" -name .git)" ]; then
  echo "a .git in the unpacked sources" >&2; exit 1
fi
quiet cmake -S "$src" -B "$work/linux"
quiet cmake --build "$work/linux" --parallel $jobs
quiet ctest --test-dir "$work/linux" --parallel $jobs --output-on-failure
quiet cmake --build "$work/linux" --target package
quiet cmake -S "$src" -B "$work/win" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" -DBUILD_TESTING=OFF
quiet cmake --build "$work/win" --parallel $jobs --target package
if [ -e "$work/git-ran" ]; then
  echo "making or building the packages ran git:" >&2; cat "$work/git-ran" >&2; exit 1
fi
echo "nglist-$version.tar.gz: $(stat -c %s "$tarball") bytes; builds and passes its tests without git"

# The Debian package.
deb=$work/linux/nglist_${version}_${arch}.deb
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = nglist ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = "$arch" ] &&
  [ -n "$(field Section)" ] && [[ "$(field Maintainer)" =~ \<.+@.+\> ]] && [[ "$(field Depends)" =~ libc6 ]] &&
  [ "$(field Description | wc -l)" -gt 1 ] || { dpkg-deb --info "$deb" >&2; exit 1; }
same_list "$deb's files" "$(printf '%s\n' \
    '-rwxr-xr-x root/root ./usr/bin/nglist' \
    '-rw-r--r-- root/root ./usr/share/doc/nglist/changelog.gz' \
    '-rw-r--r-- root/root ./usr/share/doc/nglist/copyright' \
    '-rw-r--r-- root/root ./usr/share/man/man1/nglist.1.gz')" \
  "$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k 3)"
same_list "$deb's directories" "" \
  "$(dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')"
lintian --display-info --pedantic --fail-on error "$deb" > "$work/lintian" 2> "$work/lintian-errors" ||
  { cat "$work/lintian" "$work/lintian-errors" >&2; exit 1; }
sed 's/^/lintian: /' "$work/lintian"
dpkg-deb -x "$deb" "$work/root"
copyright=$work/root/usr/share/doc/nglist/copyright
head -n 1 "$copyright" | grep -q -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
grep -q -x 'License: Expat' "$copyright"
grep -q -x ' Permission is hereby granted, free of charge, to any person obtaining a copy' "$copyright"
mkdir "$work/built" "$work/installed"
(cd "$work/built" && "$work/linux/nglist" "$src/examples/SAMPLE.NG" > out 2> err)
(cd "$work/installed" && "$work/root/usr/bin/nglist" "$src/examples/SAMPLE.NG" > out 2> err)
for file in SAMPLE.TXT out err; do cmp "$work/built/$file" "$work/installed/$file"; done
MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man1/nglist.1.gz" > "$work/page" 2> "$work/page-warnings"
same_list "man's warnings" "" "$(cat "$work/page-warnings")"
grep -q "^NAME" "$work/page" && grep -q "nglist $version" "$work/page"
echo "nglist_${version}_${arch}.deb: $(stat -c %s "$deb") bytes; lintian: $(grep -c . "$work/lintian" || true) tags, no error; same listing installed; man renders its page"

# The Windows zip.
zip=$work/win/nglist-$version-win64.zip
same_list "$zip" "$(printf '%s\n' LICENSE.htm nglist.exe nglist.htm)" "$(unzip -Z1 "$zip" | LC_ALL=C sort)"
unzip -q "$zip" -d "$work/zip"
for text in LICENSE.htm nglist.htm; do crlf "$work/zip/$text"; done
grep -q -F 'Permission is hereby granted, free of charge, to any person obtaining a copy' "$work/zip/LICENSE.htm"
if LC_ALL=C grep -q $'[^\r -~]' "$work/zip/nglist.htm" || ! grep -q "^NAME" "$work/zip/nglist.htm" ||
   ! grep -q "nglist $version" "$work/zip/nglist.htm" || ! grep -q -F 'nglist --help | --version | /?' "$work/zip/nglist.htm" ||
   ! grep -q -F 'findstr nglist:' "$work/zip/nglist.htm" || grep -q -e iconv -e '^DRIVES' "$work/zip/nglist.htm"; then
  echo "nglist.htm is not the Windows manual as plain text" >&2; exit 1
fi
wine_prefix "$work/prefix"
mkdir "$work/wine"
wine_same_as_linux "$src/examples/SAMPLE.NG" "$work/linux/nglist" "$work/zip/nglist.exe" "$work/wine"
cp -r "$work/zip" "$work/unpacked"
(cd "$work/unpacked" && wine nglist.exe '*.*' > /dev/null 2>&1) || true
for file in "$work/zip/"*; do cmp "$file" "$work/unpacked/$(basename "$file")"; done
echo "nglist-$version-win64.zip: $(stat -c %s "$zip") bytes; nglist.exe under Wine: same listing as the Linux build"

for package in "nglist_${version}_${arch}.deb" "nglist-$version-win64.zip" "nglist-$version.tar.gz"; do
  grep -q -F "$package" "$src/README.md" || { echo "README.md does not name $package" >&2; exit 1; }
done
echo "README.md names every package"
