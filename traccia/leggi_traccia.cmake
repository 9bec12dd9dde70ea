# Reading a trace's JSON lines into the records that the pictures draw
# (figure/traccia.h), with Debian's nlohmann-json3-dev. Without it the
# tracer cannot be built: TARGET lista_leggi_traccia tells.
find_package(nlohmann_json 3 CONFIG QUIET)
if(nlohmann_json_FOUND)
  add_library(lista_leggi_traccia STATIC ${CMAKE_CURRENT_LIST_DIR}/leggi_traccia.cpp)
  target_include_directories(lista_leggi_traccia PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(lista_leggi_traccia PUBLIC lista_figure PRIVATE nlohmann_json::nlohmann_json)
  lista_common_options(lista_leggi_traccia)
else()
  message(STATUS "lista: skipped: ListaTraccia and its tests: nlohmann-json not found "
    "(apt-get install nlohmann-json3-dev)")
endif()
