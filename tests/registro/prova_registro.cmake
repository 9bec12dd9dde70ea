# Runs ListaShell with --svg and --html and checks what it writes. SHELL is
# the command that runs it: lista_limita;ListaShell, so that a shell caught
# in a loop is stopped past a mebibyte of output.
#   cmake -DMODO=... -DSHELL=... -DVERIFICA=... -DLEGGI=... -DLAVORO=... -DSCRIPT=...
#     -P prova_registro.cmake
# In every mode that writes both, the page holds the same pictures, byte for
# byte, as the --svg folder (LEGGI unpacks them).
# MODO=dimostrazione: two runs give the same bytes, ATTESO matches the step
#   picture PASSO of the first, there are PASSI pictures, all keep the contract;
#   the second run removes a picture an earlier run left in its folder.
# MODO=errore: the script stops at an error (status 1); the files hold the
#   PASSI steps before it, and the page the error.
# MODO=fermato: with --max-steps MASSIMO the files hold PASSI steps (the
#   start and MASSIMO commands), and the page says on which line (RIGA)
#   recording stopped.
# MODO=lungo: writes a long script of every kind of step into LAVORO
#   (notes, no-ops, wide values, elision, InitLista, many ghosts) and its
#   page, for the browser test; the page holds one step per command.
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

# Checks the pictures of cartella/svg and that the page cartella/pagina.html
# holds the same ones; leaves the page's data in the variable dati.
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
  file(REMOVE_RECURSE ${cartella}/dalla-pagina)
  file(MAKE_DIRECTORY ${cartella}/dalla-pagina)
  execute_process(COMMAND ${LEGGI} ${cartella}/pagina.html ${cartella}/dalla-pagina
    TIMEOUT 60 RESULT_VARIABLE esito)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "the page cannot be read")
  endif()
  file(GLOB dallaPagina RELATIVE ${cartella}/dalla-pagina ${cartella}/dalla-pagina/*.svg)
  list(LENGTH dallaPagina quante)
  if(NOT quante EQUAL PASSI)
    message(FATAL_ERROR "the page holds ${quante} steps, expected ${PASSI}")
  endif()
  foreach(nome IN LISTS dallaPagina)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
      ${cartella}/svg/${nome} ${cartella}/dalla-pagina/${nome} TIMEOUT 60 RESULT_VARIABLE diversi)
    if(diversi)
      message(FATAL_ERROR "the page's ${nome} is not the picture --svg wrote")
    endif()
  endforeach()
  file(READ ${cartella}/dalla-pagina/dati.json testo)
  set(dati "${testo}" PARENT_SCOPE)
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
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
    ${ATTESO} ${LAVORO}/prima/svg/${PASSO} TIMEOUT 60 RESULT_VARIABLE diversi)
  if(diversi)
    message(FATAL_ERROR "${ATTESO} is not what ListaShell writes now as ${PASSO}; "
      "if the change is meant, copy ${LAVORO}/prima/svg/${PASSO} over it")
  endif()
elseif(MODO STREQUAL "errore")
  esegui(${LAVORO} 1)
  verifica_cartella(${LAVORO})
  if(NOT dati MATCHES "\"errore\":{\"colonna\":[0-9]+,\"messaggio\":\"[^\"]+\",\"riga\":[1-9]")
    message(FATAL_ERROR "the page does not hold the error")
  endif()
elseif(MODO STREQUAL "fermato")
  file(MAKE_DIRECTORY ${LAVORO})
  execute_process(COMMAND ${SHELL} --max-steps ${MASSIMO} --svg ${LAVORO}/svg
      --html ${LAVORO}/pagina.html ${SCRIPT}
    TIMEOUT 60 RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE errori)
  if(NOT esito EQUAL 1)
    message(FATAL_ERROR "status ${esito}, expected 1 (the script's error):\n${errori}")
  endif()
  verifica_cartella(${LAVORO})
  if(NOT dati MATCHES "\"fermato\":{\"maxPassi\":${MASSIMO},\"riga\":${RIGA}}")
    message(FATAL_ERROR "the page does not say that recording stopped at line ${RIGA}")
  endif()
elseif(MODO STREQUAL "lungo")
  set(script "# A long script: every kind of step, over and over.\n")
  foreach(giro RANGE 1 4)
    foreach(v RANGE 1 40)
      math(EXPR w "${v} * 1000 * ${giro}")
      string(APPEND script "InsTesta ${w}\n")
    endforeach()
    string(APPEND script "InsCoda -2147483648\nInsPos 2147483647 3\nEstrPos 99\nDelPos 99\n")
    string(APPEND script "EstrPos 5\nesiste 3000\nesiste 7\nribaltaIterativo\nStampaLista\n")
    string(APPEND script "eliminaElemPostoDispari\nribaltaRicorsivo\nEstrCoda\nDelTesta\n")
    string(APPEND script "InitLista\nInsTesta ${giro}\nEstrTesta\nDelCoda\nDelCoda\n")
  endforeach()
  file(WRITE ${LAVORO}/lungo.lista "${script}")
  string(REGEX MATCHALL "\n[A-Za-z]" comandi "${script}")
  list(LENGTH comandi quanti)
  execute_process(COMMAND ${SHELL} -q --html ${LAVORO}/pagina.html ${LAVORO}/lungo.lista
    TIMEOUT 60 RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE errori)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "status ${esito}:\n${errori}")
  endif()
  file(MAKE_DIRECTORY ${LAVORO}/dalla-pagina)
  execute_process(COMMAND ${LEGGI} ${LAVORO}/pagina.html ${LAVORO}/dalla-pagina
    TIMEOUT 60 RESULT_VARIABLE esito OUTPUT_VARIABLE letti)
  math(EXPR attesi "${quanti} + 1")
  if(NOT esito EQUAL 0 OR NOT letti STREQUAL "${attesi} steps\n")
    message(FATAL_ERROR "the page holds ${letti}, expected ${attesi} steps")
  endif()
  file(GLOB immagini ${LAVORO}/dalla-pagina/*.svg)
  execute_process(COMMAND ${VERIFICA} ${immagini} TIMEOUT 60 RESULT_VARIABLE esito)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "a picture breaks the contract")
  endif()
  # The shell's note reaches the picture of the step that did nothing.
  file(STRINGS ${LAVORO}/dalla-pagina/step-0044.svg nota REGEX "class=\"nota\"")
  if(NOT nota MATCHES ">note: DelPos removed nothing: position 99 is past the end \\(the list has 42 nodes\\)<")
    message(FATAL_ERROR "step 44, DelPos 99, does not carry the shell's note: ${nota}")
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
