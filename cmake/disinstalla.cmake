# Uninstalls what the last install from this build tree wrote: every file
# listed in its manifest, then the folders of the project's own that are
# left empty (include/lista, lib/lista, lib/cmake/lista, libexec/lista,
# share/lista and the folders in it). The prefix's shared folders (bin, lib,
# share, ...) stay, as other packages use them. A file already gone is
# skipped; a folder that holds anything else stays.
#   cmake -DMANIFESTO=<build dir>/install_manifest.txt -P disinstalla.cmake
if(NOT DEFINED MANIFESTO OR NOT EXISTS "${MANIFESTO}")
  message(FATAL_ERROR "no install to undo: ${MANIFESTO} is missing (run cmake --install first)")
endif()
file(STRINGS "${MANIFESTO}" installati)
set(cartelle "")
foreach(file IN LISTS installati)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    message(STATUS "removed ${file}")
  endif()
  # The project's folders: one named lista, and any folder right in one.
  get_filename_component(cartella "${file}" DIRECTORY)
  get_filename_component(sopra "${cartella}" DIRECTORY)
  get_filename_component(nome "${cartella}" NAME)
  get_filename_component(nomeSopra "${sopra}" NAME)
  if(nome STREQUAL "lista")
    list(APPEND cartelle "${cartella}")
  elseif(nomeSopra STREQUAL "lista")
    list(APPEND cartelle "${cartella}" "${sopra}")
  endif()
endforeach()
# The deepest first, so that a folder is empty of its own folders when its
# turn comes.
list(REMOVE_DUPLICATES cartelle)
list(SORT cartelle ORDER DESCENDING)
foreach(cartella IN LISTS cartelle)
  file(GLOB dentro LIST_DIRECTORIES true "${cartella}/*" "${cartella}/.*")
  if(IS_DIRECTORY "${cartella}" AND NOT IS_SYMLINK "${cartella}" AND NOT dentro)
    file(REMOVE_RECURSE "${cartella}")
    message(STATUS "removed ${cartella}/")
  endif()
endforeach()
