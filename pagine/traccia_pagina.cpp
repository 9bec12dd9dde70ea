// The page of a trace: the sources, where each step is and what it printed,
// how the run ended, and every step's picture and sentence, compressed, in
// the web files of pagine/web/traccia*, written as every page of the
// pictures is (documento.h). The page is made a step at a time, so that a
// trace read a line at a time is never held whole.
#include "traccia_pagina.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "comprimi.h"
#include "disegna.h"
#include "documento.h"
#include "interroga_traccia.h"
#include "legenda.h"
#include "testo.h"

namespace {

long indiceDi(const PaginaTraccia& pagina, const std::string& file) {
    const auto trovato = pagina.indice.find(file);
    return trovato == pagina.indice.end() ? -1 : static_cast<long>(trovato->second);
}

bool diLibreria(const Traccia& traccia, long indice) {
    return indice >= 0 && traccia.sorgenti[static_cast<std::size_t>(indice)].libreria;
}

// The place of one step: [file, line, depth, library (0|1)], and in a
// script's trace the script's file and line after them.
void aggiungiPosto(PaginaTraccia& pagina, const PassoTraccia& passo, std::size_t s) {
    const long file = indiceDi(pagina, passo.file);
    const bool libreria = diLibreria(*pagina.disegno.intestazione, file);
    // A script's own lines (a step with its context) are commands, not code.
    pagina.conProgramma = pagina.conProgramma || (!libreria && !passo.conContesto);
    std::string& posti = pagina.posti;
    posti += s == 0 ? "" : s % 16 == 0 ? ",\n" : ",";
    posti += "[" + std::to_string(file) + "," + std::to_string(passo.riga) + "," +
             std::to_string(profonditaPasso(passo)) + "," + (libreria ? "1" : "0");
    if (passo.conContesto) {
        posti += "," + std::to_string(indiceDi(pagina, passo.contestoFile)) + "," +
                 std::to_string(passo.contestoRiga);
    }
    posti += "]";
}

// The data the page reads at once: the sources and which are the library's,
// each step's place, what each step printed, the summary and how the run
// ended. The pictures come apart, compressed.
void scriviDati(std::ostream& uscita, const PaginaTraccia& pagina, const Traccia& traccia,
                const std::string& riepilogo) {
    uscita << "{\"programma\":" << perJson(traccia.programma) << ",\n\"sorgenti\":[";
    std::string libreria;
    for (std::size_t i = 0; i < traccia.sorgenti.size(); ++i) {
        const SorgenteTraccia& sorgente = traccia.sorgenti[i];
        uscita << (i == 0 ? "" : ",\n") << "{\"file\":" << perJson(sorgente.file) << ",\"righe\":[";
        for (std::size_t r = 0; r < sorgente.righe.size(); ++r) {
            uscita << (r == 0 ? "\n" : ",\n") << perJson(sorgente.righe[r]);
        }
        uscita << "]}";
        if (sorgente.libreria) {
            libreria += (libreria.empty() ? "" : ",") + std::to_string(i);
        }
    }
    const bool mostra = pagina.mostraLibreria || !pagina.conProgramma;
    uscita << "],\n\"libreria\":[" << libreria
           << "],\n\"mostraLibreria\":" << (mostra ? "true" : "false") << ",\n\"posti\":["
           << pagina.posti << "],\n\"uscite\":[" << pagina.uscite << "],\n\"apri\":" << pagina.apri
           << ",\n\"riepilogo\":" << (riepilogo.empty() ? std::string("null") : perJson(riepilogo))
           << ",\n\"fine\":";
    if (!traccia.conFine) {
        uscita << "null}";
        return;
    }
    const FineTraccia& fine = traccia.fine;
    static const char* const motivi[] = {"uscito", "segnale", "passi", "tempo"};
    uscita << "{\"motivo\":\"" << motivi[static_cast<int>(fine.motivo)]
           << "\",\"stato\":" << fine.stato << ",\"segnale\":" << perJson(fine.segnale)
           << ",\"file\":" << (fine.conPosizione ? indiceDi(pagina, fine.file) : -1)
           << ",\"riga\":" << fine.riga << ",\"passi\":" << fine.passi
           << ",\"uscita\":" << perJson(fine.uscita) << "}}";
}

// The marks of the pictures that a trace's pictures share, without the
// shell's own (its head lista, valore, the node a command read), each with
// what a picture that uses it holds.
std::vector<VoceLegenda> legenda() {
    std::vector<VoceLegenda> voci;
    // Each of the shell's marks by the class its sample draws, the more
    // particular first (a lost node's sample has a null link too).
    static const std::pair<const char*, const char*> segni[] = {
        {"class=\"perso\"", "class=\"perso\""},
        {"class=\"liberato\"", "class=\"liberato\""},
        {"nodo nuovo", "nodo nuovo"},
        {"ricollegato", "ricollegato"},
        {"class=\"sostituito\"", "class=\"sostituito\""},
        {"class=\"elisi\"", "class=\"altri\""},
        {"class=\"nullo\"", "class=\"nullo"},
    };
    for (VoceLegenda& voce : legendaPasso("its link")) {
        const std::string& d = voce.disegno;
        if (d.find("class=\"testa\"") != std::string::npos ||
            d.find("class=\"valore\"") != std::string::npos ||
            d.find("letto") != std::string::npos) {
            continue;
        }
        for (const auto& [campione, segno] : segni) {
            if (d.find(campione) != std::string::npos) {
                voce.segno = segno;
                break;
            }
        }
        voci.push_back(std::move(voce));
    }
    for (VoceLegenda& voce : legendaTraccia()) {
        voci.push_back(std::move(voce));
    }
    return voci;
}

// The node types of the trace's header that are the program's, each with
// its members in order, their types, and its links marked, as HTML.
void scriviTipi(std::ostream& uscita, const Traccia& traccia) {
    if (traccia.tipi.empty()) {
        return;
    }
    uscita << "<div class=\"tipi\"><p>The node types of this program, each a struct with a "
              "member that points to its own type (a link):</p>\n<ul>\n";
    for (const TipoNodo& tipo : traccia.tipi) {
        if (!tipoDelProgramma(traccia, tipo.nome)) {
            continue;
        }
        uscita << "<li><code>" << perXml(tipo.nome) << "</code>:";
        for (std::size_t i = 0; i < tipo.membri.size(); ++i) {
            const MembroTipo& membro = tipo.membri[i];
            uscita << (i == 0 ? " " : ", ") << "<code>" << perXml(membro.tipo) << " "
                   << perXml(membro.nome) << "</code>" << (membro.collegamento ? " (link)" : "");
        }
        uscita << "</li>\n";
    }
    uscita << "</ul></div>\n";
}

}  // namespace

std::vector<VoceLegenda> legendaPaginaTraccia() { return legenda(); }

void iniziaPagina(PaginaTraccia& pagina, const Traccia& intestazione, const MisureTraccia& misure,
                  std::size_t maxNodi, bool mostraLibreria) {
    pagina = PaginaTraccia{};
    iniziaDisegno(pagina.disegno, intestazione, misure, maxNodi, false);
    pagina.mostraLibreria = mostraLibreria;
    for (std::size_t i = 0; i < intestazione.sorgenti.size(); ++i) {
        pagina.indice.emplace(intestazione.sorgenti[i].file, i);
    }
    pagina.voci = legenda();
    pagina.viste.assign(pagina.voci.size(), false);
    for (std::size_t i = 0; i < pagina.voci.size(); ++i) {
        pagina.viste[i] = pagina.voci[i].segno.empty();
    }
    pagina.passi = std::make_shared<Compressione>();
    comprimi(*pagina.passi, "[");
}

void aggiungiPassoPagina(PaginaTraccia& pagina, PassoTraccia& passo) {
    const std::size_t s = pagina.disegno.disegnati;
    aggiungiPosto(pagina, passo, s);
    if (!passo.uscita.empty()) {
        pagina.uscite += (pagina.uscite.empty() ? "\n[" : ",\n[") + std::to_string(s) + "," +
                         perJson(passo.uscita) + "]";
    }
    const PassoDisegnato disegnato = disegnaPassoSeguente(pagina.disegno, passo);
    for (std::size_t i = 0; i < pagina.voci.size(); ++i) {
        pagina.viste[i] =
            pagina.viste[i] || disegnato.svg.find(pagina.voci[i].segno) != std::string::npos;
    }
    std::string riga = s == 0 ? "\n{\"svg\":" : ",\n{\"svg\":";
    riga += perJson(disegnato.svg);
    riga += ",\"frase\":" + perJson(disegnato.frase);
    if (!disegnato.piegata.empty()) {
        riga += ",\"piegata\":" + perJson(disegnato.piegata);
        riga += ",\"svgPiegata\":" + perJson(disegnato.svgPiegata);
    }
    riga += "}";
    comprimi(*pagina.passi, riga);
}

void concludiPagina(std::ostream& uscita, PaginaTraccia& pagina, const Traccia& traccia) {
    comprimi(*pagina.passi, "\n]\n");
    const std::string& passi = chiudiCompressione(*pagina.passi);
    const std::string riepilogo =
        traccia.conFine ? riepilogoTraccia(pagina.disegno, traccia.fine) : std::string();
    scriviDocumento(
        uscita, "traccia.html",
        {
            {"dati", [&](std::ostream& o) { scriviDati(o, pagina, traccia, riepilogo); }},
            {"passi", [&](std::ostream& o) { scriviBase64(o, passi); }},
            {"legenda",
             [&](std::ostream& o) {
                 scriviTipi(o, traccia);
                 std::vector<VoceLegenda> usate;
                 for (std::size_t i = 0; i < pagina.voci.size(); ++i) {
                     if (pagina.viste[i]) {
                         usate.push_back(pagina.voci[i]);
                     }
                 }
                 scriviLegenda(o, usate);
             }},
        });
}

void scriviPaginaTraccia(std::ostream& uscita, const Traccia& traccia, std::size_t maxNodi,
                         bool mostraLibreria, std::size_t apri) {
    MisureTraccia misure;
    for (const PassoTraccia& passo : traccia.passi) {
        misuraPasso(misure, passo);
    }
    PaginaTraccia pagina;
    iniziaPagina(pagina, traccia, misure, maxNodi, mostraLibreria);
    pagina.apri = apri;
    for (const PassoTraccia& passo : traccia.passi) {
        PassoTraccia copia = passo;
        aggiungiPassoPagina(pagina, copia);
    }
    concludiPagina(uscita, pagina, traccia);
}
