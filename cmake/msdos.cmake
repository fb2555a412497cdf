# Builds NGLIST.COM, nglist for MS-DOS, with Debian's clang and lld:
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake
# Real-mode 16-bit code for a 386 or later (-m16), freestanding: the few
# run-time pieces it needs are in platform/msdos/.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(NGLIST_HOST msdos)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i386-pc-none-elf)
find_program(NGLIST_DOS_LINKER NAMES ld.lld ld.lld-14 ld.lld-15 ld.lld-16 REQUIRED)
find_program(NGLIST_DOS_OBJCOPY NAMES objcopy llvm-objcopy REQUIRED)

# Nothing is linked against a C library: compiler checks build a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# No destructor of a static object is registered to run at the end
# (-fno-c++-static-destructors): the program ends through DOS (4Ch), with
# no atexit() to run them.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding -nostdlibinc -fno-exceptions -fno-rtti -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics -fno-c++-static-destructors -fomit-frame-pointer -ffunction-sections -fdata-sections -fno-addrsig")
set(CMAKE_CXX_LINK_EXECUTABLE "${NGLIST_DOS_LINKER} -m elf_i386 --gc-sections -T ${CMAKE_CURRENT_LIST_DIR}/../platform/msdos/nglist.ld <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
