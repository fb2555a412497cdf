# The layers' boundary, checked by the build before convert/ and pathlib/
# are compiled:
#   cmake -DROOT=SOURCE_DIR -DSTAMP=FILE -P cmake/layers.cmake
# convert/ and pathlib/ see the machine through platform/dos.h and the
# streams alone.  A file of theirs that includes platform/host.h, a host's
# own header (anything under platform/<host>/) or a system's interface
# fails the build with where it does; STAMP is touched when none does.
cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/convert/*.cpp ${ROOT}/convert/*.h ${ROOT}/pathlib/*.cpp ${ROOT}/pathlib/*.h)
set(system_interfaces windows.h unistd.h fcntl.h dirent.h pthread.h signal.h io.h direct.h dos.h)
set(crossings "")
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(bracket ${CMAKE_MATCH_1})
    set(header ${CMAKE_MATCH_2})
    if(header MATCHES "(^|/)host\\.h$" OR header MATCHES "(^|/)platform/[^/]+/"
       OR (bracket STREQUAL "<" AND (header IN_LIST system_interfaces OR header MATCHES "^sys/")))
      string(APPEND crossings "\n  ${source}: ${header}")
    endif()
  endforeach()
endforeach()
if(crossings)
  message(FATAL_ERROR "convert/ and pathlib/ reach the machine through platform/dos.h, "
                      "stream.h and format.h alone; these include what lies behind them:${crossings}")
endif()
file(TOUCH ${STAMP})
