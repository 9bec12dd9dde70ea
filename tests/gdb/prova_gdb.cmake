# Runs the pretty-printer's test in batch gdb, and once more with an ASCII
# locale, where the printer must fall back to "->". Prints "lista.gdb
# skipped:" when gdb or its Python support is missing.
#   cmake -DGDB=<gdb> -DPROGRAMMA=<driver> -DSTAMPATORE=<lista_gdb.py>
#         -DPROVA=<prova_gdb.py> -P prova_gdb.cmake
if(NOT GDB)
  message("lista.gdb skipped: gdb not found (Debian: gdb)")
  return()
endif()
set(gdb ${GDB} -nx -batch -iex "set debuginfod enabled off" -ex "source ${STAMPATORE}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
    ${gdb} -x ${PROVA} ${PROGRAMMA}
  TIMEOUT 60 RESULT_VARIABLE stato OUTPUT_VARIABLE uscita ERROR_VARIABLE uscita)
if(uscita MATCHES "Python scripting is not supported")
  message("lista.gdb skipped: this gdb has no Python support")
  return()
endif()
message("${uscita}")
if(NOT stato STREQUAL "0" OR NOT uscita MATCHES "lista.gdb: passed")
  message(FATAL_ERROR "the pretty-printer test failed (gdb exit status ${stato})")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
    ${gdb} -ex "break fermati" -ex run -ex "print lista" ${PROGRAMMA}
  TIMEOUT 60 RESULT_VARIABLE stato OUTPUT_VARIABLE uscita ERROR_VARIABLE uscita)
if(NOT uscita MATCHES "= NodoLista\\* 0x[0-9a-f]+ -> \\[3, 2, 1\\] \\(3 nodes\\)")
  message(FATAL_ERROR "in the C locale gdb printed:\n${uscita}")
endif()
