/*
 * Fills Percorsi from one of two sets of compiled-in paths: first those relative to the
 * executable's folder, then the build tree's. Only the Python file is probed to choose a set; the
 * other four paths follow it unchecked.
 */
#include "percorsi.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "comando.h"

namespace tracciatore {

namespace {

namespace fs = std::filesystem;

}  // namespace

bool trovaPercorsi(Percorsi& p) {
    const std::string qui = comando::cartellaEseguibile();
    std::error_code uguale;
    // With the error code, a build folder that no longer exists gives false instead of throwing.
    const bool nelBuild = !qui.empty() && fs::equivalent(qui, LISTA_BUILD_BIN, uguale);
    if (!qui.empty() && !nelBuild) {
        const fs::path python = fs::path(qui) / LISTA_INST_PY;
        std::error_code codice;
        if (fs::exists(python, codice)) {
            // Folds ".." in the text alone, without reading the disk: "/p/bin/../x" becomes
            // "/p/x".
            p.python = python.lexically_normal().string();
            p.listaCpp = (fs::path(qui) / LISTA_INST_LISTA_CPP).lexically_normal().string();
            p.include = (fs::path(qui) / LISTA_INST_INCLUDE).lexically_normal().string();
            p.libreria = (fs::path(qui) / LISTA_INST_LIBRERIA).lexically_normal().string();
            p.shell = (fs::path(qui) / LISTA_INST_SHELL).lexically_normal().string();
            return true;
        }
    }
    std::error_code codice;
    if (!fs::exists(LISTA_BUILD_PY, codice)) {
        return false;
    }
    p.python = LISTA_BUILD_PY;
    p.listaCpp = LISTA_BUILD_LISTA_CPP;
    p.include = LISTA_BUILD_INCLUDE;
    p.libreria = LISTA_BUILD_LIBRERIA;
    p.shell = LISTA_BUILD_SHELL;
    return true;
}

bool creaLavoro(Lavoro& lavoro) {
    return comando::creaLavoro(lavoro, "ListaTraccia", "LISTA_TRACCIA_TIENI");
}

}  // namespace tracciatore
