# Runs the pretty-printer's test in batch gdb; once more with an ASCII
# locale, where the printer's output must be the same; and through gdb/MI,
# as a debugger front end (an IDE) opens a list: -var-create, then
# -var-list-children. Prints "lista.gdb skipped:" when gdb or its Python
# support is missing.
#   cmake -DGDB=<gdb> -DPROGRAMMA=<driver> -DSTAMPATORE=<lista_gdb.py>
#         -DPROVA=<prova_gdb.py> -DPROVA_MI=<prova_mi.txt> -P prova_gdb.cmake
if(NOT GDB)
  message("lista.gdb skipped: gdb not found (apt-get install gdb)")
  return()
endif()
set(gdb ${GDB} -nx -batch -iex "set debuginfod enabled off" -ex "source ${STAMPATORE}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
    ${gdb} -x ${PROVA} ${PROGRAMMA}
  TIMEOUT 60 RESULT_VARIABLE stato OUTPUT_VARIABLE uscita ERROR_VARIABLE uscita)
if(uscita MATCHES "Python scripting is not supported")
  message("lista.gdb skipped: this gdb has no Python support (apt-get install gdb: Debian's has it)")
  return()
endif()
message("${uscita}")
if(NOT stato STREQUAL "0" OR NOT uscita MATCHES "lista.gdb: passed")
  message(FATAL_ERROR "the pretty-printer test failed (gdb exit status ${stato})")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
    ${gdb} -ex "break fermati" -ex run -ex "print lista" ${PROGRAMMA}
  TIMEOUT 60 RESULT_VARIABLE stato OUTPUT_VARIABLE uscita ERROR_VARIABLE uscita)
if(NOT uscita MATCHES "= NodoLista\\* 0x[0-9a-f]+ \\(3 nodes\\) = {3, 2, 1}")
  message(FATAL_ERROR "in the C locale gdb printed:\n${uscita}")
endif()

# gdb/MI. A list whose walk never ended (a cycle followed forever) would hang
# here until the timeout.
execute_process(COMMAND ${GDB} -nx --interpreter=mi -iex "set debuginfod enabled off"
    -iex "source ${STAMPATORE}" ${PROGRAMMA}
  INPUT_FILE ${PROVA_MI} TIMEOUT 60 RESULT_VARIABLE stato OUTPUT_VARIABLE mi ERROR_VARIABLE mi)
if(NOT stato STREQUAL "0")
  message(FATAL_ERROR "gdb/MI ended with status ${stato}:\n${mi}")
endif()
# Each command gets one result record (^done, ^running, ^error...), in order:
# risposta(NOME) finds the answer to -var-list-children of NOME.
file(STRINGS ${PROVA_MI} comandi)
string(REGEX MATCHALL "(^|\n)\\^[^\n]*" risposte "${mi}")
list(LENGTH comandi quanti)
list(LENGTH risposte avute)
if(NOT quanti EQUAL avute)
  message(FATAL_ERROR "gdb/MI answered ${avute} of ${quanti} commands:\n${mi}")
endif()
function(risposta comando risultato)
  list(FIND comandi "${comando}" indice)
  if(indice LESS 0)
    message(FATAL_ERROR "${PROVA_MI} has no command '${comando}'")
  endif()
  list(GET risposte ${indice} riga)
  string(STRIP "${riga}" riga)
  set(${risultato} "${riga}" PARENT_SCOPE)
endfunction()

# Variable object, the values of its children: a reference to a head, the
# same list in main, a cycle (bounded, each node once), the first four of ten
# with `set print elements 4`, the empty list, and a head that cannot be read.
foreach(caso "rif|lista|3;2;1" "tre|lista|3;2;1" "ciclo|lista|3;2;1" "dieci|dieci|1;2;3;4"
    "vuota|vuota|" "illeggibile|(NodoLista*)16|")
  string(REPLACE "|" ";" caso "${caso}")
  list(POP_FRONT caso nome espressione)
  risposta("-var-create ${nome} * ${espressione}" creata)
  if(NOT creata MATCHES "^\\^done,name=\"${nome}\",.*type=\"NodoLista \\*&?\",.*displayhint=\"array\",dynamic=\"1\"")
    message(FATAL_ERROR "gdb/MI did not create ${nome} as an array: ${creata}")
  endif()
  risposta("-var-list-children --all-values ${nome}" figli)
  list(LENGTH caso attesi)
  if(NOT figli MATCHES "^\\^done,numchild=\"${attesi}\",displayhint=\"array\"")
    message(FATAL_ERROR "gdb/MI gave ${nome} other than ${attesi} children: ${figli}")
  endif()
  string(REGEX MATCHALL "child={name=\"${nome}\\.\\[[0-9]+\\]\",exp=\"\\[[0-9]+\\]\",numchild=\"0\",value=\"[^\"]*\"" elenco "${figli}")
  set(valori "")
  foreach(figlio ${elenco})
    string(REGEX REPLACE ".*value=\"([^\"]*)\"$" "\\1" valore "${figlio}")
    list(APPEND valori ${valore})
  endforeach()
  if(NOT valori STREQUAL caso)
    message(FATAL_ERROR "gdb/MI gave ${nome} the children '${valori}', expected '${caso}': ${figli}")
  endif()
endforeach()
