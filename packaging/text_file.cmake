# Writes a text file for a DOS or Windows package: CR LF line ends, and for a
# man page its text as groff renders it, in plain ASCII and WIDTH columns,
# with the register FOR set to 1; with HTML, the text in a web page of its
# own, TITLE its title.
#   cmake -DIN=LICENSE -DOUT=LICENSE.DOC -P text_file.cmake
#   cmake -DIN=nglist.1 -DOUT=NGLIST.DOC -DMAN=ON [-DWIDTH=78] [-DFOR=dos] -P text_file.cmake
#   cmake -DIN=nglist.1 -DOUT=nglist.htm -DMAN=ON -DFOR=windows -DHTML=ON -DTITLE=nglist.htm -P text_file.cmake
if(MAN)
  if(NOT WIDTH)
    set(WIDTH 78)
  endif()
  set(register)
  if(FOR)
    set(register -r${FOR}=1)
  endif()
  find_program(GROFF groff)
  if(NOT GROFF)
    message(FATAL_ERROR "groff is needed to render ${IN} as text (apt-get install groff-base)")
  endif()
  # No hyphenation, and no bold or underlining by overstriking.
  execute_process(COMMAND ${GROFF} -man -Tascii -rLL=${WIDTH}n -rHY=0 ${register} -P-cbou ${IN}
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR errors)
    message(FATAL_ERROR "groff failed on ${IN}: ${errors}")
  endif()
  if(text MATCHES "[^\n -~]")
    message(FATAL_ERROR "${IN} renders with a byte that is not printable ASCII")
  endif()
  math(EXPR over "${WIDTH} + 1")
  string(REPEAT "[^\n]" ${over} too_long)
  if(text MATCHES "${too_long}")
    message(FATAL_ERROR "${IN} renders with a line over ${WIDTH} columns")
  endif()
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
if(HTML)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(text "<!DOCTYPE html>\n<html>\n<head><meta charset=\"us-ascii\"><title>${TITLE}</title></head>\n<body><pre>\n${text}</pre></body>\n</html>\n")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
