# The web page's package, nglist-VERSION-web.zip: the page's folder as the
# build makes it (index.html, its scripts and nglist.wasm), ready for any
# static host, with the licence as LICENSE.htm, a web page that shows it.

install(DIRECTORY ${PROJECT_BINARY_DIR}/page/ DESTINATION .)
nglist_install_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.htm HTML)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-web)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
