# Fails when the translation file does not translate exactly the marked texts:
# lupdate runs over the texts headers into a copy of it, and the copy must come
# out with every entry finished and none vanished or obsolete. A text marked in
# a header but missing from the file comes out unfinished; an entry whose text
# is no longer marked comes out vanished.
#   cmake -DLUPDATE=... -DTS=file.ts -DSOURCES="a.h;b.h" -DOPTIONS="..." -DWORK=copy.ts -P this
file(COPY_FILE ${TS} ${WORK})
execute_process(COMMAND ${LUPDATE} ${OPTIONS} ${SOURCES} -ts ${WORK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${out}${err}")
endif()
file(READ ${WORK} text)
# One list element per entry. Texts may hold ";", CMake's list separator, and
# brackets, which would keep a list element from ending: they are set aside.
string(REPLACE ";" "<semicolon/>" text "${text}")
string(REPLACE "[" "<lbracket/>" text "${text}")
string(REPLACE "]" "<rbracket/>" text "${text}")
string(REPLACE "</message>" ";" entries "${text}")
set(problems "")
set(count 0)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "<message")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  set(source "")
  if(entry MATCHES "<source>(.*)</source>")
    set(source "${CMAKE_MATCH_1}")
  endif()
  string(REPLACE "<semicolon/>" "\;" source "${source}")
  string(REPLACE "<lbracket/>" "[" source "${source}")
  string(REPLACE "<rbracket/>" "]" source "${source}")
  if(entry MATCHES "<translation type=\"(unfinished|vanished|obsolete)\"")
    string(APPEND problems "  ${CMAKE_MATCH_1}: ${source}\n")
  elseif(NOT entry MATCHES "<translation>.+</translation>")
    string(APPEND problems "  untranslated: ${source}\n")
  endif()
endforeach()
if(count EQUAL 0)
  string(APPEND problems "  no entry at all\n")
endif()
if(problems)
  message(FATAL_ERROR "${TS} does not match the marked texts (update it with the target "
    "update_translations, then translate what is unfinished and delete what vanished):\n${problems}")
endif()
