# Cross-compiles for another Linux machine with Debian's cross compilers,
# for a big-endian (s390x) or a 32-bit (i686) run of the tests:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DNGLIST_CROSS=s390x-linux-gnu \
#         -DNGLIST_GTEST_SOURCE=/usr/src/googletest
# Binaries link statically, so that qemu-user runs them without the
# target's libraries at hand.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${NGLIST_CROSS}")
set(CMAKE_C_COMPILER ${NGLIST_CROSS}-gcc)
set(CMAKE_CXX_COMPILER ${NGLIST_CROSS}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${NGLIST_CROSS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# An x86 machine runs i686 code itself; others run under qemu-user.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^i.86$")
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR})
endif()
