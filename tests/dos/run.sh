#!/usr/bin/env bash
# Builds NGLIST.COM, and STDERR.COM that lets the tests see its standard
# error, then tests it in DOSBox, headless, against the Linux build on the
# same files (tests/dos/dos_test.cpp).  Installs clang, lld, DOSBox and
# mkfs.fat when they are missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v clang++ > /dev/null || need+=(clang)
command -v ld.lld > /dev/null || command -v ld > /dev/null || need+=(lld)
command -v objcopy > /dev/null || need+=(binutils)
command -v dosbox > /dev/null || need+=(dosbox)
command -v mkfs.fat > /dev/null || [ -x /sbin/mkfs.fat ] || need+=(dosfstools)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" > /dev/null
fi

cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake > /dev/null
cmake --build build-dos --target nglist stderr_com
cmake -S . -B build > /dev/null
cmake --build build --parallel 4 --target dos_tests nglist
echo "NGLIST.COM: $(stat -c %s build-dos/NGLIST.COM) bytes"
NGLIST_DOS_COM="$PWD/build-dos/NGLIST.COM" NGLIST_DOS_STDERR="$PWD/build-dos/STDERR.COM" build/tests/dos_tests
