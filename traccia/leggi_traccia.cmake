# Reading a trace's JSON lines into the trace's records
# (dati_traccia/), with Debian's nlohmann-json3-dev; and measuring a trace
# so read for its pictures (misura_traccia). Without nlohmann-json the
# tracer cannot be built: TARGET lista_leggi_traccia tells.
find_package(nlohmann_json 3 CONFIG QUIET)
if(nlohmann_json_FOUND)
  add_library(lista_leggi_traccia STATIC ${CMAKE_CURRENT_LIST_DIR}/leggi_traccia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/misura_traccia.cpp)
  target_include_directories(lista_leggi_traccia PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(lista_leggi_traccia PUBLIC lista_dati_traccia lista_figure
    PRIVATE nlohmann_json::nlohmann_json)
  lista_common_options(lista_leggi_traccia)
else()
  message(STATUS "lista: skipped: ListaTraccia and its tests: nlohmann-json not found "
    "(apt-get install nlohmann-json3-dev)")
endif()
