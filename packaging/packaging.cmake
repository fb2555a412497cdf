# Installation and packages, through CPack:
#   cmake --build BUILD --target package          the package of BUILD's host
#   cmake --build BUILD --target package_source   nglist-VERSION.tar.gz
# The version is the project's; the man page takes it from there too.

include(GNUInstallDirs)
configure_file(${PROJECT_SOURCE_DIR}/nglist.1.in ${PROJECT_BINARY_DIR}/nglist.1 @ONLY)

set(NGLIST_MAINTAINER "the nglist authors <nglist@users.noreply.invalid>"
    CACHE STRING "The packages' maintainer, a name and an e-mail address")

# Installs SOURCE as NAME at the top of a DOS or Windows package, as a text
# file with CR LF line ends.  MAN renders a man page as plain ASCII text,
# WIDTH columns wide (78 unless given), with the roff register FOR (dos or
# windows) set to 1 for the page that package's users read; HTML makes the
# text a web page that shows it as it is.  The text is made when
# installing, so that building needs no groff.
function(nglist_install_text source name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "MAN;HTML" "WIDTH;FOR" "")
  set(out ${PROJECT_BINARY_DIR}/package-text/${name})
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DIN=${source}\" \"-DOUT=${out}\"
                                        -DMAN=${arg_MAN} -DWIDTH=${arg_WIDTH} -DFOR=${arg_FOR} -DHTML=${arg_HTML}
                                        \"-DTITLE=${name}\"
                                        -P \"${PROJECT_SOURCE_DIR}/packaging/text_file.cmake\"
                                COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES ${out} DESTINATION .)
endfunction()

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_VENDOR "the nglist authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert NG databases into text listings")
set(CPACK_PACKAGE_DESCRIPTION
"nglist turns NG databases (files that begin with \"NG\", a header with a
title and five credit lines, then a byte-translated body) into plain text
listings: one listing for each database, in the current directory, with
the title, the credit lines and every line of the body.  It takes DOS file
patterns, with drives and wildcards, and writes each listing as a TXT file
with CR LF line ends.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)

# The host's binary package: a file here that installs what the package
# holds and sets CPACK_GENERATOR.  A host without one has the source package
# only.
if(NGLIST_WEB)
  include(${CMAKE_CURRENT_LIST_DIR}/web.cmake)
elseif(NGLIST_HOST STREQUAL "posix")
  include(${CMAKE_CURRENT_LIST_DIR}/deb.cmake)
elseif(NGLIST_HOST STREQUAL "win32")
  include(${CMAKE_CURRENT_LIST_DIR}/win64.cmake)
elseif(NGLIST_HOST STREQUAL "msdos")
  include(${CMAKE_CURRENT_LIST_DIR}/dos.cmake)
endif()

# The source package: the tree as committed, without version control, build
# directories or listings left at the top (as .gitignore has it).
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" source_re "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES
  "/\\.git/" "/\\.git$" "/CVS/" "/\\.svn/" "/\\.hg/" "\\.swp$" "/\\.#" "/#"
  "^${source_re}/build[^/]*/" "^${source_re}/[^/]*\\.TXT$")
if(NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" binary_re "${PROJECT_BINARY_DIR}")
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${binary_re}/")
endif()

include(CPack)
