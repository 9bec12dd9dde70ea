# Helpers shared by the test scripts that run with cmake -P.

# richiedi(<variable>...): stops unless every variable is set.
function(richiedi)
  foreach(var ${ARGN})
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${var} is not set")
    endif()
  endforeach()
endfunction()

# esegui(<seconds> <command>...): runs the command, fails on a non-zero exit
# or when it runs out of time, and leaves what it wrote in uscita. With
# LIMITA (lista_limita) set, the command runs through it, and fails past a
# mebibyte of output instead of filling the log.
function(esegui secondi)
  execute_process(COMMAND ${LIMITA} ${ARGN} RESULT_VARIABLE stato OUTPUT_VARIABLE uscita
    ERROR_VARIABLE uscita TIMEOUT ${secondi})
  if(NOT stato STREQUAL "0")
    string(REPLACE ";" " " comando "${ARGN}")
    message(FATAL_ERROR "failed (${stato}): ${comando}\n${uscita}")
  endif()
  set(uscita "${uscita}" PARENT_SCOPE)
endfunction()
