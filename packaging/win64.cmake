# The Windows package, nglist-VERSION-win64.zip: nglist.exe beside its
# manual, nglist.htm (the man page as Windows users read it), and the
# licence, LICENSE.htm, each a web page that shows the text as it is, with
# CR LF line ends.  No text is named *.txt, which a listing could replace
# (nglist.exe's is NGLIST.TXT).

install(TARGETS nglist RUNTIME DESTINATION .)
nglist_install_text(${PROJECT_BINARY_DIR}/nglist.1 nglist.htm MAN FOR windows HTML)
nglist_install_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.htm HTML)

set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
