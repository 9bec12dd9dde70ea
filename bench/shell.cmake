# ListaShell's speed on a long script, against a baseline that does only the
# work itself. Needs no benchmark library.
add_executable(lista_shell_base shell_base.cpp)
target_link_libraries(lista_shell_base PRIVATE lista::lista)
lista_common_options(lista_shell_base)
lista_optimise(lista_shell_base)

add_executable(lista_shell_velocita shell_velocita.cpp)
target_compile_definitions(lista_shell_velocita PRIVATE
  LISTA_SHELL_PATH="$<TARGET_FILE:ListaShell>"
  LISTA_SHELL_BASE_PATH="$<TARGET_FILE:lista_shell_base>")
add_dependencies(lista_shell_velocita ListaShell lista_shell_base)
target_compile_features(lista_shell_velocita PRIVATE cxx_std_17)
lista_common_options(lista_shell_velocita)

if(LISTA_BUILD_TESTS)
  # The comparison is fair only if both write the same bytes.
  add_test(NAME lista_shell_velocita.stessiByte COMMAND lista_shell_velocita --check)
  set_tests_properties(lista_shell_velocita.stessiByte PROPERTIES TIMEOUT 60
    ENVIRONMENT TMPDIR=${CMAKE_CURRENT_BINARY_DIR})
endif()

# What the pictures cost: page bytes a step, memory and time.
add_executable(lista_pagina_misura pagina_misura.cpp)
target_compile_definitions(lista_pagina_misura PRIVATE LISTA_SHELL_PATH="$<TARGET_FILE:ListaShell>")
add_dependencies(lista_pagina_misura ListaShell)
target_link_libraries(lista_pagina_misura PRIVATE lista_pagine)
lista_optimise(lista_pagina_misura)
lista_common_options(lista_pagina_misura)

if(LISTA_BUILD_TESTS AND LISTA_CON_ZLIB)
  # A size, not a time: 1000 InsTesta steps make at most 1 KiB of page a step.
  add_test(NAME lista_pagina_misura.dimensione COMMAND lista_pagina_misura --check)
  set_tests_properties(lista_pagina_misura.dimensione PROPERTIES TIMEOUT 120)
endif()
