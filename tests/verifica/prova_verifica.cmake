# Runs ListaVerifica on learner files and checks its verdicts.
# It runs through lista_limita (LIMITA), which stops it past a mebibyte of
# output.
#   cmake -DPROGRAMMA=<ListaVerifica> -DLIMITA=<lista_limita> -DMODO=<mode> -DLAVORO=<scratch dir>
#         -DCARTELLA=<folder of the sources> -DSORGENTI=<file;...> [mode's own variables] -P prova_verifica.cmake
# Modes:
#   sbagliata  FUNZIONE is wrong with TIPO, and the counterexample is LISTA
#              with ARGOMENTI (JSON); RIGA, when set, matches the first line;
#              CRASH, when set, is the nodes as they were when it crashed
#   giusta     every function is right, with seeds 1, 2 and 3
#   ripetibile VOLTE runs (2 unless set) with the same seed write the same
#              bytes; NOTA, when set, matches their output
#   nessuna    sources that define none of the functions: status 2, and
#              the warning AVVISO when set
#   errore     sources that do not compile: status 2, the compiler's message
#   avvio      sources not checked as a whole (an endless static
#              initialisation, a function defined twice): status 2, and the
#              message AVVISO
#   opzioni    --help, --version, the teacher's options out of place, bad values
#   orfano     every function is right, and no process named lista_orfano
#              (which the sources fork) is left once the check has ended
include(${CMAKE_CURRENT_LIST_DIR}/../comune.cmake)
richiedi(PROGRAMMA LIMITA MODO LAVORO CARTELLA SORGENTI)
file(REMOVE_RECURSE ${LAVORO})
file(MAKE_DIRECTORY ${LAVORO})

# verifica(<status variable> <output variable> <argument>...)
function(verifica stato_var uscita_var)
  execute_process(COMMAND ${LIMITA} ${PROGRAMMA} ${ARGN} WORKING_DIRECTORY ${CARTELLA}
    RESULT_VARIABLE stato OUTPUT_VARIABLE uscita ERROR_VARIABLE errori TIMEOUT 120)
  set(${stato_var} "${stato}" PARENT_SCOPE)
  set(${uscita_var} "${uscita}${errori}" PARENT_SCOPE)
endfunction()

# The entry of the function nome in the JSON, in the variable voce.
function(voce_di json nome)
  string(JSON n LENGTH "${json}" funzioni)
  math(EXPR ultimo "${n} - 1")
  foreach(i RANGE ${ultimo})
    string(JSON nome_i GET "${json}" funzioni ${i} nome)
    if(nome_i STREQUAL nome)
      string(JSON v GET "${json}" funzioni ${i})
      set(voce "${v}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${nome} is not in the verdicts:\n${json}")
endfunction()

if(MODO STREQUAL "sbagliata")
  richiedi(FUNZIONE TIPO LISTA ARGOMENTI)
  verifica(stato uscita --json ${LAVORO}/esito.json ${SORGENTI})
  if(NOT stato STREQUAL "1")
    message(FATAL_ERROR "status ${stato}, expected 1:\n${uscita}")
  endif()
  file(READ ${LAVORO}/esito.json json)
  voce_di("${json}" ${FUNZIONE})
  string(JSON esito GET "${voce}" esito)
  string(JSON tipo GET "${voce}" controesempio tipo)
  string(JSON lista GET "${voce}" controesempio lista)
  string(JSON argomenti GET "${voce}" controesempio argomenti)
  string(JSON stessa_lista EQUAL "${lista}" "${LISTA}")
  string(JSON stessi_argomenti EQUAL "${argomenti}" "${ARGOMENTI}")
  if(NOT esito STREQUAL "sbagliata" OR NOT tipo STREQUAL TIPO OR NOT stessa_lista
     OR NOT stessi_argomenti)
    message(FATAL_ERROR "expected ${FUNZIONE} wrong (${TIPO}) on ${LISTA} with ${ARGOMENTI}, "
      "got:\n${voce}\n${uscita}")
  endif()
  # The case as a program to compile and run: it builds the list and calls.
  string(JSON programma GET "${voce}" controesempio programma)
  if(NOT programma MATCHES "int main\\(\\) {\n.*${FUNZIONE}\\(")
    message(FATAL_ERROR "the counterexample's program does not call ${FUNZIONE}:\n${programma}")
  endif()
  # A crash: the nodes as they were when it crashed, as CRASH (JSON) says.
  if(DEFINED CRASH)
    string(JSON crash ERROR_VARIABLE senza GET "${voce}" controesempio crash)
    if(senza)
      message(FATAL_ERROR "no nodes of the crash, expected ${CRASH}:\n${voce}")
    endif()
    string(JSON stesso_crash EQUAL "${crash}" "${CRASH}")
    if(NOT stesso_crash)
      message(FATAL_ERROR "the nodes of the crash are ${crash}, expected ${CRASH}")
    endif()
  endif()
  if(DEFINED RIGA AND NOT uscita MATCHES "^${RIGA}\n")
    message(FATAL_ERROR "the first line does not match '${RIGA}':\n${uscita}")
  endif()
elseif(MODO STREQUAL "giusta")
  foreach(seme 1 2 3)
    verifica(stato uscita --seed ${seme} --json ${LAVORO}/esito.json ${SORGENTI})
    if(NOT stato STREQUAL "0" OR uscita MATCHES " is wrong: ")
      message(FATAL_ERROR "seed ${seme}: status ${stato}, expected 0:\n${uscita}")
    endif()
    file(READ ${LAVORO}/esito.json json)
    string(JSON n LENGTH "${json}" funzioni)
    if(n EQUAL 0 OR json MATCHES "\"sbagliata\"|controesempio")
      message(FATAL_ERROR "seed ${seme}: not all right:\n${json}")
    endif()
  endforeach()
elseif(MODO STREQUAL "ripetibile")
  if(NOT DEFINED VOLTE)
    set(VOLTE 2)
  endif()
  foreach(volta RANGE 1 ${VOLTE})
    verifica(stato uscita_${volta} --seed 7 --json ${LAVORO}/esito${volta}.json ${SORGENTI})
    file(READ ${LAVORO}/esito${volta}.json json_${volta})
    if(NOT uscita_1 STREQUAL uscita_${volta} OR NOT json_1 STREQUAL json_${volta})
      message(FATAL_ERROR "runs 1 and ${volta} differ:\n${uscita_1}\n${uscita_${volta}}\n"
        "${json_1}\n${json_${volta}}")
    endif()
  endforeach()
  if(DEFINED NOTA AND NOT uscita_1 MATCHES "${NOTA}")
    message(FATAL_ERROR "no '${NOTA}':\n${uscita_1}")
  endif()
elseif(MODO STREQUAL "avvio")
  richiedi(AVVISO)
  verifica(stato uscita ${SORGENTI})
  if(NOT stato STREQUAL "2" OR NOT uscita MATCHES "${AVVISO}")
    message(FATAL_ERROR "status ${stato}, expected 2 and '${AVVISO}':\n${uscita}")
  endif()
elseif(MODO STREQUAL "nessuna")
  verifica(stato uscita ${SORGENTI})
  if(NOT stato STREQUAL "2" OR NOT uscita MATCHES "defines none of the list's functions")
    message(FATAL_ERROR "status ${stato}, expected 2 and a message:\n${uscita}")
  endif()
  if(DEFINED AVVISO AND NOT uscita MATCHES "${AVVISO}")
    message(FATAL_ERROR "no warning '${AVVISO}':\n${uscita}")
  endif()
elseif(MODO STREQUAL "errore")
  verifica(stato uscita ${SORGENTI})
  if(NOT stato STREQUAL "2" OR NOT uscita MATCHES "error:" OR NOT uscita MATCHES "did not compile")
    message(FATAL_ERROR "status ${stato}, expected 2 and the compiler's message:\n${uscita}")
  endif()
elseif(MODO STREQUAL "opzioni")
  verifica(stato uscita --help)
  if(NOT stato STREQUAL "0" OR NOT uscita MATCHES "^Usage: ListaVerifica")
    message(FATAL_ERROR "--help: ${stato}\n${uscita}")
  endif()
  verifica(stato uscita --version)
  if(NOT stato STREQUAL "0" OR NOT uscita MATCHES "^ListaVerifica [0-9]")
    message(FATAL_ERROR "--version: ${stato}\n${uscita}")
  endif()
  # --help lists the English spellings.
  verifica(stato uscita --help)
  foreach(opzione --cases --seed --function --class --no-sandbox)
    if(NOT uscita MATCHES "\n      ${opzione} ")
      message(FATAL_ERROR "--help does not list ${opzione}:\n${uscita}")
    endif()
  endforeach()
  # The teacher's options out of place: --class with sources, --csv and
  # --no-sandbox without --class.
  foreach(opzione "--class;x" "--csv;x.csv" "--no-sandbox")
    verifica(stato uscita ${opzione} ${SORGENTI})
    if(NOT stato STREQUAL "2" OR NOT uscita MATCHES "Try 'ListaVerifica --help'")
      message(FATAL_ERROR "${opzione}: ${stato}\n${uscita}")
    endif()
  endforeach()
  foreach(opzione "--cases;0" "--cases;tre" "--seed;-1" "--function;Inserisci" "--json" "--bah")
    verifica(stato uscita ${SORGENTI} ${opzione})
    if(NOT stato STREQUAL "2" OR NOT uscita MATCHES "Try 'ListaVerifica --help'")
      message(FATAL_ERROR "${opzione}: ${stato}\n${uscita}")
    endif()
  endforeach()
  # A function's name mistyped gets the closest one, as the shell's commands do.
  verifica(stato uscita --function instesta ${SORGENTI})
  if(NOT stato STREQUAL "2" OR NOT uscita MATCHES
     "^ListaVerifica: --function: 'instesta' is not one of the list's functions \\(did you mean InsTesta\\?\\)\n")
    message(FATAL_ERROR "--function instesta: ${stato}\n${uscita}")
  endif()
  # A class with no submission (a file that is not a source, a header): a
  # warning, and a summary of none; in both spellings of the options.
  file(MAKE_DIRECTORY ${LAVORO}/classe)
  file(WRITE ${LAVORO}/classe/leggimi.txt "not a submission\n")
  file(WRITE ${LAVORO}/classe/lista.h "// not a submission\n")
  foreach(opzioni "--class;--no-sandbox" "--classe;--senza-isolamento")
    list(GET opzioni 0 classe)
    list(GET opzioni 1 senza)
    verifica(stato uscita ${classe} ${LAVORO}/classe ${senza} --csv ${LAVORO}/classe.csv)
    file(READ ${LAVORO}/classe.csv csv)
    if(NOT stato STREQUAL "0" OR NOT uscita MATCHES "holds no submissions"
       OR NOT csv MATCHES "^submission,status,right,wrong,page,messages\r?\n$")
      message(FATAL_ERROR "${classe} on no submission: ${stato}\n${uscita}\n${csv}")
    endif()
  endforeach()
  # A function that the sources do not define.
  verifica(stato uscita --function DelCoda ${SORGENTI})
  if(NOT stato STREQUAL "2" OR NOT uscita MATCHES "do not define it")
    message(FATAL_ERROR "--function DelCoda: ${stato}\n${uscita}")
  endif()
  # --function limits the check to the functions named; the Italian
  # spellings --funzione, --casi and --seme do the same.
  foreach(opzioni "--function;--cases;--seed" "--funzione;--casi;--seme")
    list(GET opzioni 0 funzione)
    list(GET opzioni 1 casi)
    list(GET opzioni 2 seme)
    verifica(stato uscita_${funzione} ${funzione} EstrTesta ${casi} 77 ${seme} 5
      --json ${LAVORO}/una.json ${SORGENTI})
    file(READ ${LAVORO}/una.json json_${funzione})
    string(JSON n LENGTH "${json_${funzione}}" funzioni)
    if(NOT n EQUAL 1 OR NOT uscita_${funzione} MATCHES "77 random cases each after the small ones, seed 5")
      message(FATAL_ERROR "${funzione} EstrTesta checked ${n} functions:\n${uscita_${funzione}}")
    endif()
  endforeach()
  if(NOT uscita_--function STREQUAL uscita_--funzione OR NOT json_--function STREQUAL json_--funzione)
    message(FATAL_ERROR "the Italian spellings gave another result:\n${uscita_--function}\n${uscita_--funzione}")
  endif()
elseif(MODO STREQUAL "orfano")
  verifica(stato uscita --cases 50 ${SORGENTI})
  if(NOT stato STREQUAL "0")
    message(FATAL_ERROR "status ${stato}, expected 0:\n${uscita}")
  endif()
  # A process killed may take a moment to be only a zombie (state Z).
  foreach(volta RANGE 50)
    execute_process(COMMAND ps -eo stat=,comm= OUTPUT_VARIABLE processi)
    if(NOT processi MATCHES "(^|\n) *[^Z\n][^ \n]* +lista_orfano")
      return()
    endif()
    execute_process(COMMAND sleep 0.1)
  endforeach()
  message(FATAL_ERROR "a process that the sources forked outlived the check:\n${processi}")
else()
  message(FATAL_ERROR "unknown mode ${MODO}")
endif()
