# Runs ListaShell with --svg and --html and checks what it writes.
#   cmake -DMODO=... -DSHELL=... -DVERIFICA=... -DLAVORO=... -DSCRIPT=... -P prova_registro.cmake
# MODO=dimostrazione: two runs give the same bytes, ATTESO matches the step
#   picture PASSO of the first, there are PASSI pictures, all keep the contract;
#   the second run removes a picture an earlier run left in its folder.
# MODO=errore: the script stops at an error (status 1); the files hold the
#   PASSI steps before it, and the page the error.
# MODO=fermato: with --max-steps PASSI the files hold PASSI steps, and the
#   page says on which line (RIGA) recording stopped.
# MODO=rifiuto: an --svg folder that cannot be made: status 2, before any
#   command runs.

function(esegui cartella stato)
  file(MAKE_DIRECTORY ${cartella})
  execute_process(COMMAND ${SHELL} --svg ${cartella}/svg --html ${cartella}/pagina.html ${SCRIPT}
    TIMEOUT 60 RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE errori)
  if(NOT esito STREQUAL "${stato}")
    message(FATAL_ERROR "status ${esito}, expected ${stato}:\n${errori}")
  endif()
endfunction()

function(verifica_cartella cartella)
  file(GLOB immagini ${cartella}/svg/*.svg)
  list(LENGTH immagini quante)
  if(NOT quante EQUAL PASSI)
    message(FATAL_ERROR "${quante} pictures in ${cartella}/svg, expected ${PASSI}")
  endif()
  execute_process(COMMAND ${VERIFICA} ${immagini} TIMEOUT 60 RESULT_VARIABLE esito)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "a picture breaks the contract")
  endif()
endfunction()

file(REMOVE_RECURSE ${LAVORO})
file(MAKE_DIRECTORY ${LAVORO})

if(MODO STREQUAL "dimostrazione")
  esegui(${LAVORO}/prima 0)
  # The second run finds a picture of a longer, earlier run, and removes it.
  file(WRITE ${LAVORO}/seconda/svg/step-9999.svg "an earlier run's picture")
  esegui(${LAVORO}/seconda 0)
  verifica_cartella(${LAVORO}/prima)
  verifica_cartella(${LAVORO}/seconda)
  file(GLOB nomi RELATIVE ${LAVORO}/prima ${LAVORO}/prima/svg/*.svg)
  foreach(nome IN LISTS nomi ITEMS pagina.html)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
      ${LAVORO}/prima/${nome} ${LAVORO}/seconda/${nome} TIMEOUT 60 RESULT_VARIABLE diversi)
    if(diversi)
      message(FATAL_ERROR "${nome} differs between two runs of the same script")
    endif()
  endforeach()
  # The page holds one step per picture.
  file(READ ${LAVORO}/prima/pagina.html pagina)
  string(REGEX MATCHALL "{\"riga\":[0-9]+,\"comando\":" passi "${pagina}")
  list(LENGTH passi quanti)
  if(NOT quanti EQUAL PASSI)
    message(FATAL_ERROR "the page holds ${quanti} steps, expected ${PASSI}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${ATTESO} ${LAVORO}/prima/svg/${PASSO} TIMEOUT 60 RESULT_VARIABLE diversi)
  if(diversi)
    message(FATAL_ERROR "${ATTESO} is not what ListaShell writes now as ${PASSO}; "
      "if the change is meant, copy ${LAVORO}/prima/svg/${PASSO} over it")
  endif()
elseif(MODO STREQUAL "errore")
  esegui(${LAVORO} 1)
  verifica_cartella(${LAVORO})
  file(READ ${LAVORO}/pagina.html pagina)
  if(NOT pagina MATCHES "\"errore\":{\"riga\":[1-9]")
    message(FATAL_ERROR "the page does not hold the error")
  endif()
elseif(MODO STREQUAL "fermato")
  file(MAKE_DIRECTORY ${LAVORO})
  execute_process(COMMAND ${SHELL} --max-steps ${PASSI} --svg ${LAVORO}/svg
      --html ${LAVORO}/pagina.html ${SCRIPT}
    TIMEOUT 60 RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE errori)
  if(NOT esito EQUAL 1)
    message(FATAL_ERROR "status ${esito}, expected 1 (the script's error):\n${errori}")
  endif()
  verifica_cartella(${LAVORO})
  file(READ ${LAVORO}/pagina.html pagina)
  if(NOT pagina MATCHES "\"fermato\":{\"riga\":${RIGA},\"maxPassi\":${PASSI}}")
    message(FATAL_ERROR "the page does not say that recording stopped at line ${RIGA}")
  endif()
elseif(MODO STREQUAL "rifiuto")
  file(WRITE ${LAVORO}/un-file "")
  execute_process(COMMAND ${SHELL} --svg ${LAVORO}/un-file ${SCRIPT}
    TIMEOUT 60 RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE errori)
  if(NOT esito EQUAL 2 OR NOT uscita STREQUAL "" OR NOT errori MATCHES "un-file: not a folder")
    message(FATAL_ERROR "status ${esito}, output '${uscita}', errors '${errori}'")
  endif()
  execute_process(COMMAND ${SHELL} --html ${LAVORO}/manca/pagina.html ${SCRIPT}
    TIMEOUT 60 RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE errori)
  if(NOT esito EQUAL 2 OR NOT uscita STREQUAL "" OR NOT errori MATCHES "cannot write the file")
    message(FATAL_ERROR "status ${esito}, output '${uscita}', errors '${errori}'")
  endif()
else()
  message(FATAL_ERROR "unknown MODO '${MODO}'")
endif()
