# The Windows package, nglist-VERSION-win64.zip: nglist.exe beside the README,
# the licence and the man page as text, all with CR LF line ends.

install(TARGETS nglist RUNTIME DESTINATION .)
nglist_install_text(${PROJECT_SOURCE_DIR}/README.md README.txt)
nglist_install_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
nglist_install_text(${PROJECT_BINARY_DIR}/nglist.1 nglist.txt MAN)

set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
