# Builds the web page, nglist compiled to WebAssembly, with Debian's
# emscripten:
#   emcmake cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# The POSIX host over emscripten's file systems, its writes made at once
# (no thread); web/ makes the page around it.
find_program(NGLIST_EM_CONFIG em-config REQUIRED)
execute_process(COMMAND ${NGLIST_EM_CONFIG} EMSCRIPTEN_ROOT
                OUTPUT_VARIABLE NGLIST_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${NGLIST_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
set(NGLIST_WEB ON)
# WebAssembly's 128-bit vectors, through which emscripten gives SSE2's
# intrinsics: the body's block scan.
set(CMAKE_CXX_FLAGS_INIT "-msimd128 -msse2")
