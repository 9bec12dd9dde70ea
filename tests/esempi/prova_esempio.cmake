# Runs one example, a script under ListaShell or a learner's program, and
# compares what it writes on standard output with the expected file, and its
# exit status with the expected one. Its standard error must match ERRORI, a
# regular expression, when given, and be empty otherwise. COMANDO runs the
# example through lista_limita, which stops it past a mebibyte of output.
#   cmake -DATTESO=<expected stdout> -DSTATO=<expected status> [-DERRORI=<regex>]
#         -DCOMANDO=<program;arguments...> -P prova_esempio.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../comune.cmake)
richiedi(ATTESO STATO COMANDO)
if(NOT DEFINED ERRORI)
  set(ERRORI "^$")
endif()

execute_process(COMMAND ${COMANDO} INPUT_FILE /dev/null
  RESULT_VARIABLE stato OUTPUT_VARIABLE uscita ERROR_VARIABLE errori TIMEOUT 30)
file(READ ${ATTESO} atteso)
string(REPLACE ";" " " comando "${COMANDO}")
if(NOT stato STREQUAL STATO)
  message(FATAL_ERROR "${comando}: exit status ${stato}, expected ${STATO}\n${errori}")
endif()
if(NOT uscita STREQUAL atteso)
  message(FATAL_ERROR "${comando} printed:\n${uscita}\nexpected (${ATTESO}):\n${atteso}")
endif()
if(NOT errori MATCHES "${ERRORI}")
  message(FATAL_ERROR "${comando} wrote on standard error:\n${errori}\nexpected /${ERRORI}/")
endif()
