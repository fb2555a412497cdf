#!/usr/bin/env bash
# Builds the web page (build-web) and the Linux build, makes the page's
# zip and drives the page it holds in headless Chromium
# (tests/web/page_test.py): the sample, a database of 20 MB, one whose
# header is cut short, one under a name beyond ASCII, a text file that is
# no database and one changed on the disk once chosen are chosen at once,
# and one more is dropped onto the page; its reports, listings, saved
# files, zip, progress and messages must be the Linux build's (the changed
# one is reported unreadable), and no request may leave the page's own
# files.
# Installs emscripten, Chromium, its driver and selenium when they are
# missing, through sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/machine.sh

# selenium is Debian's, for Debian's own python3, which another python3
# on the PATH may hide.
python=/usr/bin/python3
need=()
command -v emcc > /dev/null || need+=(emscripten)
[ -e /usr/share/nodejs/acorn/package.json ] || need+=(node-acorn)
command -v chromium > /dev/null || need+=(chromium)
command -v chromedriver > /dev/null || need+=(chromium-driver)
"$python" -c 'import selenium' 2> /dev/null || need+=(python3-selenium)
[ ${#need[@]} -eq 0 ] || apt_install "${need[@]}"

emcmake cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake > /dev/null 2>&1
cmake --build build-web --parallel "$JOBS" > /dev/null
cmake -S . -B build > /dev/null
cmake --build build --parallel "$JOBS" --target nglist mkdb > /dev/null
echo "the page: $(du -cb build-web/page/* | tail -1 | cut -f1) bytes" \
  "($(cd build-web/page && for f in *; do printf '%s %s, ' "$f" "$(stat -c %s "$f")"; done | sed 's/, $//'))"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/chosen"
cp examples/SAMPLE.NG "$work/chosen/SAMPLE.NG"
cp examples/SAMPLE.NG "$work/chosen/Übersicht.ng"
# Past the read buffer (128 KiB), the worker's pieces read ahead (16 MiB)
# and what the page shows of a listing (1 MiB).
build/mkdb --short 20 "$work/chosen/LARGE.NG" > /dev/null
head -c 200 examples/SAMPLE.NG > "$work/chosen/CUT.NG"      # ends in the credit lines
printf 'Notes, not a database.\r\n' > "$work/chosen/NOTES.TXT"   # its listing would be itself
# The page as its zip gives it: the build's folder and the licence.
cmake --build build-web --target package > "$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-web/CMakeCache.txt)
"$python" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "build-web/nglist-$version-web.zip" "$work/page"
diff <(cd "$work/page" && LC_ALL=C ls) <( (cd build-web/page && ls; echo LICENSE.htm) | LC_ALL=C sort)
for file in build-web/page/*; do cmp "$file" "$work/page/$(basename "$file")"; done

"$python" tests/web/page_test.py "$work/page" build/nglist "$work/chosen"
