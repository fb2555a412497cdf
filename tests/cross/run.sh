#!/usr/bin/env bash
# Builds nglist and its tests for two other kinds of Linux machine and runs
# them there:
#   - i686, 32-bit: every test, run by this machine itself;
#   - s390x, big-endian: the tests that need no other program of the build,
#     under qemu-user.
# Installs the cross compilers and qemu-user when they are missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/machine.sh

if ! command -v i686-linux-gnu-g++ > /dev/null || ! command -v s390x-linux-gnu-g++ > /dev/null ||
   ! command -v qemu-s390x > /dev/null; then
  apt_install g++-i686-linux-gnu g++-s390x-linux-gnu qemu-user
fi

for target in i686-linux-gnu s390x-linux-gnu; do
  dir=build-${target%%-*}
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DNGLIST_CROSS=$target \
        -DNGLIST_GTEST_SOURCE=/usr/src/googletest > /dev/null
  cmake --build "$dir" --parallel "$JOBS" > /dev/null
done
ctest --test-dir build-i686 --output-on-failure
# The end-to-end tests start the built nglist, which this machine cannot
# run without qemu in between.
ctest --test-dir build-s390x --output-on-failure -E '^(Cli|sample_is_current)'
