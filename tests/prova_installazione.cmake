# Installs the build tree into a fresh prefix, then builds and runs the
# consumer project against it, once through find_package and once through
# pkg-config (when pkg-config is installed), and runs the installed demo.
#   cmake -DBUILD=<build dir> -DCONFIG=<config> -DLAVORO=<scratch dir>
#         -DCONSUMATORE=<consumer source> -DCXX=<compiler> -DLIBDIR=<lib dir>
#         -DATTESO=<expected trace> -P prova_installazione.cmake
foreach(var BUILD CONFIG LAVORO CONSUMATORE CXX LIBDIR ATTESO)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(esegui)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE stato OUTPUT_VARIABLE uscita
    ERROR_VARIABLE uscita)
  if(NOT stato STREQUAL "0")
    string(REPLACE ";" " " comando "${ARGN}")
    message(FATAL_ERROR "failed (${stato}): ${comando}\n${uscita}")
  endif()
  set(uscita "${uscita}" PARENT_SCOPE)
endfunction()

set(prefisso ${LAVORO}/prefix)
file(REMOVE_RECURSE ${LAVORO})
esegui(${CMAKE_COMMAND} --install ${BUILD} --config ${CONFIG} --prefix ${prefisso})

foreach(file include/lista/lista.h ${LIBDIR}/liblista.a bin/ListaMain
    ${LIBDIR}/cmake/lista/lista-config.cmake ${LIBDIR}/cmake/lista/lista-config-version.cmake
    ${LIBDIR}/pkgconfig/lista.pc share/lista/gdb/lista_gdb.py)
  if(NOT EXISTS ${prefisso}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${prefisso}/include/lista.h)
  message(FATAL_ERROR "lista.h is installed at the top of include/")
endif()

# find_package(lista CONFIG REQUIRED) and lista::lista.
esegui(${CMAKE_COMMAND} -S ${CONSUMATORE} -B ${LAVORO}/cmake
  -DCMAKE_PREFIX_PATH=${prefisso} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG})
esegui(${CMAKE_COMMAND} --build ${LAVORO}/cmake --config ${CONFIG})
esegui(${LAVORO}/cmake/consumatore)
if(NOT uscita STREQUAL "1 2 3\n")
  message(FATAL_ERROR "the consumer printed '${uscita}'")
endif()

# pkg-config, with the flags it gives for the installed tree.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefisso}/${LIBDIR}/pkgconfig)
  esegui(${PKG_CONFIG} --cflags --libs lista)
  string(STRIP "${uscita}" opzioni)
  separate_arguments(opzioni UNIX_COMMAND "${opzioni}")
  esegui(${CXX} -std=c++17 ${CONSUMATORE}/consumatore.cpp ${opzioni} -o ${LAVORO}/consumatore-pc)
  esegui(${LAVORO}/consumatore-pc)
  if(NOT uscita STREQUAL "1 2 3\n")
    message(FATAL_ERROR "the pkg-config consumer printed '${uscita}'")
  endif()
else()
  message(STATUS "pkg-config not found: the lista.pc check is skipped")
endif()

# The installed demonstration program.
execute_process(COMMAND ${prefisso}/bin/ListaMain OUTPUT_FILE ${LAVORO}/ListaMain.out
  RESULT_VARIABLE stato)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${LAVORO}/ListaMain.out ${ATTESO}
  RESULT_VARIABLE diverso)
if(NOT stato STREQUAL "0" OR diverso)
  message(FATAL_ERROR "the installed ListaMain did not print the expected trace")
endif()
