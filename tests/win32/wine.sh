# Sourced by the scripts that run nglist.exe under Wine.
#   wine_install             installs the MinGW-w64 cross compiler and Wine
#                            when they are missing
#   wine_prefix DIR          makes DIR a Wine prefix of its own, for what
#                            follows in the script
#   wine_stop                ends the prefix's wineserver (the next start
#                            sees changes to its drives)
#   wine_same_as_linux SAMPLE NGLIST NGLIST_EXE DIR
#                            converts SAMPLE with the Linux build and with
#                            nglist.exe, in DIR/linux and DIR/windows: the
#                            two agree byte for byte but for the drive in
#                            the file line and the console's line ends

wine_install() {
  if ! command -v x86_64-w64-mingw32-g++-posix > /dev/null || ! command -v wine > /dev/null; then
    apt_install g++-mingw-w64-x86-64 wine wine64
  fi
}

wine_prefix() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i > /dev/null 2>&1
  wineserver -w
}

wine_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2> /dev/null || true
  fi
}

wine_same_as_linux() {
  local sample=$1 linux=$2 exe=$3 dir=$4
  local listing
  listing=$(basename "${sample%.*}").TXT
  mkdir "$dir/linux" "$dir/windows"
  (cd "$dir/linux" && "$linux" "$sample" > out 2> err)
  (cd "$dir/windows" && wine "$exe" "$sample" > out 2> err)
  cmp "$dir/linux/${listing^^}" "$dir/windows/${listing^^}"
  cmp "$dir/linux/err" "$dir/windows/err"
  diff <(sed 's/^File          : C:/File          : Z:/' "$dir/linux/out") <(tr -d '\r' < "$dir/windows/out")
}
