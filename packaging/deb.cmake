# The Debian package, nglist_VERSION_ARCH.deb: /usr/bin/nglist, its man page
# and the licence in Debian's machine-readable copyright format.

install(TARGETS nglist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian keeps man pages and changelogs compressed, without a name or time
# stamp in the gzip header.
function(nglist_install_gzip file destination)
  install(CODE "execute_process(COMMAND gzip -9 -n -c \"${file}\" OUTPUT_FILE \"${file}.gz\"
                                COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES ${file}.gz DESTINATION ${destination})
endfunction()
nglist_install_gzip(${PROJECT_BINARY_DIR}/nglist.1 ${CMAKE_INSTALL_MANDIR}/man1)

# A package of its own making (no Debian revision) carries a changelog:
# one entry, for this version, dated when configured (or at
# SOURCE_DATE_EPOCH).
string(TIMESTAMP NGLIST_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
nglist_install_gzip(${PROJECT_BINARY_DIR}/changelog ${CMAKE_INSTALL_DOCDIR})

# The copyright file's licence paragraph is LICENSE itself: its copyright
# line, then its text, each line indented and empty lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" NGLIST_COPYRIGHT "${licence}")
set(NGLIST_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\nPermission" "Permission" text "${licence}")
string(STRIP "${text}" text)
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " NGLIST_LICENSE_TEXT " ${text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NGLIST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
