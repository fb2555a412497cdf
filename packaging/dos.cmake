# The DOS package, nglist-VERSION-dos.zip, with 8.3 names only: NGLIST.COM,
# its manual as NGLIST.DOC (the man page as DOS users read it: 80 columns,
# plain ASCII, CR LF) and the licence as LICENSE.DOC.  No text is named
# *.TXT, which a listing could replace (NGLIST.COM's is NGLIST.TXT).

install(FILES ${PROJECT_BINARY_DIR}/NGLIST.COM DESTINATION .)
nglist_install_text(${PROJECT_BINARY_DIR}/nglist.1 NGLIST.DOC MAN WIDTH 78 FOR dos)
nglist_install_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.DOC)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
