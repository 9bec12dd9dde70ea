# The page of a check (--html), the teacher's run over a folder of
# submissions (--class) and the sandbox it runs each one in: a library of
# their own, which ListaVerifica links. The page's web files are built into
# lista_pagine with the other pages' (pagine/CMakeLists.txt).
find_package(nlohmann_json 3 CONFIG REQUIRED)
add_library(lista_verifica_pagina STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pagina_verifica.cpp
  ${CMAKE_CURRENT_LIST_DIR}/traccia_caso.cpp
  ${CMAKE_CURRENT_LIST_DIR}/isolamento.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classe.cpp)
target_include_directories(lista_verifica_pagina PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lista_verifica_pagina PUBLIC lista_leggi_traccia lista_pagine nlohmann_json::nlohmann_json
  PRIVATE lista_comando lista_operazioni lista_verifica)
lista_common_options(lista_verifica_pagina)
file(RELATIVE_PATH LISTA_VERIFICA_A_LIBDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH LISTA_VERIFICA_A_INCLUDE ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
file(RELATIVE_PATH LISTA_VERIFICA_A_PREFISSO ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX})
target_compile_definitions(lista_verifica_pagina PRIVATE
  LISTA_CXX="${CMAKE_CXX_COMPILER}"
  LISTA_BUILD_TRACCIA="$<TARGET_FILE:ListaTraccia>"
  LISTA_BUILD_LIBRERIA_TRACCIA="$<TARGET_FILE:lista_traccia>"
  LISTA_BUILD_INCLUDE="${PROJECT_SOURCE_DIR}/libreria"
  LISTA_BUILD_SORGENTI="${PROJECT_SOURCE_DIR}"
  LISTA_BUILD_BINARI="${PROJECT_BINARY_DIR}"
  LISTA_INST_LIBRERIA_TRACCIA="${LISTA_VERIFICA_A_LIBDIR}/$<TARGET_FILE_NAME:lista_traccia>"
  LISTA_INST_INCLUDE="${LISTA_VERIFICA_A_INCLUDE}/lista"
  LISTA_INST_PREFISSO="${LISTA_VERIFICA_A_PREFISSO}")
