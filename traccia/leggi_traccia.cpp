/*
 * Reads a trace, one JSON record per line, into the Traccia types and refuses the first record
 * that breaks the format. The header has to come first, because later places are checked against
 * its sources and the nodes against its types; then come the steps, numbered from 0, and one
 * closing record. Small checking helpers throw Malformato with a JSON pointer, which the public
 * readers turn into an error message and a false result. Steps record just the nodes that changed,
 * so a NodiNoti is carried from step to step and each step is rebuilt from it. A separate entry
 * point reads the end of a run from the trace's last lines, with no header at hand.
 */
#include "leggi_traccia.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "interroga_traccia.h"

namespace {

// sorgenti keeps the order the trace gives its files in.
using Json = nlohmann::ordered_json;

// What is wrong with one record, and where inside it, as a JSON pointer
// ("/pila/0/variabili/1/punta").
struct Malformato {
    // Empty when the record as a whole is at fault; the message then carries cosa alone, without a
    // pointer before it.
    std::string dove;
    std::string cosa;
};

// Being noreturn, it ends the checks in its callers: campo can dereference its iterator, and
// leggiNodo its type pointer, straight after the test that calls it. The throw ends up in
// leggiTracciaAPassi or leggiFineDallaCoda, which add the context and return false.
[[noreturn]] void rifiuta(const std::string& dove, const std::string& cosa) {
    throw Malformato{dove, cosa};
}

// The reference points into oggetto, so it lasts as long as the record does. When the field is
// missing, dove is the pointer of the object that lacks it, since the field has no place of its
// own.
const Json& campo(const Json& oggetto, const std::string& dove, const char* nome) {
    const auto trovato = oggetto.find(nome);
    if (trovato == oggetto.end()) {
        rifiuta(dove, std::string("\"") + nome + "\" is missing");
    }
    return *trovato;
}

// Hands back the value it checked, so that a check can sit inside a longer expression, as in
// oggetto(*cella, doveCella).find("nodo").
const Json& oggetto(const Json& valore, const std::string& dove) {
    if (!valore.is_object()) {
        rifiuta(dove, "an object expected");
    }
    return valore;
}

const Json& vettore(const Json& valore, const std::string& dove) {
    if (!valore.is_array()) {
        rifiuta(dove, "an array expected");
    }
    return valore;
}

// Returns a copy, which outlives the record: each line's Json is gone once the next one is read.
std::string stringa(const Json& valore, const std::string& dove) {
    if (!valore.is_string()) {
        rifiuta(dove, "a string expected");
    }
    return valore.get<std::string>();
}

// A whole number from minimo up, as the records count lines, steps and ids.
std::size_t naturale(const Json& valore, const std::string& dove, std::size_t minimo) {
    // nlohmann reads every whole number from 0 up as unsigned.
    if (!valore.is_number_unsigned()) {
        // Negative numbers, fractions and also 1.0 stop here, as nlohmann stores them as signed or
        // floating values.
        rifiuta(dove, "a whole number expected");
    }
    const auto numero = valore.get<std::uint64_t>();
    // The test against SIZE_MAX matters where size_t is narrower than 64 bits: there the cast
    // below would cut the number short. With minimo 1, a 0 is refused and a 1 accepted.
    if (numero < minimo || numero > SIZE_MAX) {
        rifiuta(dove, "a number from " + std::to_string(minimo) + " expected");
    }
    return static_cast<std::size_t>(numero);
}

int intero(const Json& valore, const std::string& dove) {
    if (!valore.is_number_integer()) {
        rifiuta(dove, "an int expected");
    }
    // Unsigned values need their own test before any signed read: 18446744073709551615 taken as an
    // int64_t would come out as -1 and pass for an int.
    if (valore.is_number_unsigned()) {
        if (valore.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) {
            rifiuta(dove, "an int expected");
        }
        return static_cast<int>(valore.get<std::uint64_t>());
    }
    // A parsed number that gets here is negative, so the lower bound is the one that decides:
    // -2147483648 is accepted and -2147483649 refused.
    const auto numero = valore.get<std::int64_t>();
    if (numero < INT_MIN || numero > INT_MAX) {
        rifiuta(dove, "an int expected");
    }
    return static_cast<int>(numero);
}

// A node's id, null, or "?": where a pointer or a succ points.
Bersaglio bersaglio(const Json& valore, const std::string& dove, std::size_t& id) {
    // id is written only when the result is Bersaglio::nodo; for null and "?" it keeps the value
    // the caller gave it.
    if (valore.is_null()) {
        return Bersaglio::nullo;
    }
    if (valore.is_string() && valore.get<std::string>() == "?") {
        return Bersaglio::ignoto;
    }
    // Tested before naturale so that a wrong kind of value gets the message naming the three
    // forms. An integer out of range, such as 0, goes on to naturale, which asks for a number from
    // 1.
    if (!valore.is_number_integer()) {
        rifiuta(dove, "a node's id, null or \"?\" expected");
    }
    id = naturale(valore, dove, 1);
    return Bersaglio::nodo;
}

// The pointer to a bad element counts from 0, so "/sorgenti/a.cpp/3" is the fourth line of a.cpp.
std::vector<std::string> righe(const Json& valore, const std::string& dove) {
    std::vector<std::string> testo;
    const Json& elenco = vettore(valore, dove);
    testo.reserve(elenco.size());
    for (std::size_t i = 0; i < elenco.size(); ++i) {
        testo.push_back(stringa(elenco[i], dove + "/" + std::to_string(i)));
    }
    return testo;
}

// Appends to traccia.sorgenti and traccia.tipi, so traccia must come in empty, as
// leggiTracciaAPassi leaves it. The sources are read before "libreria", which marks some of them
// by name.
void leggiIntestazione(const Json& record, Traccia& traccia) {
    const Json& versione = campo(record, "", "traccia");
    // Versions 1 and 2 get a message of their own, which tells the user to trace again; anything
    // else that is not the integer 3, such as 4 or "3", falls to the next test. The type is tested
    // first because get would throw on a string.
    if (versione.is_number_integer() &&
        (versione.get<std::int64_t>() == 1 || versione.get<std::int64_t>() == 2)) {
        rifiuta("/traccia", "a version " + std::to_string(versione.get<std::int64_t>()) +
                                " trace: this program reads version 3; trace the program again");
    }
    if (!versione.is_number_integer() || versione.get<std::int64_t>() != 3) {
        rifiuta("/traccia", "version 3 expected (this reader knows no other)");
    }
    traccia.programma = stringa(campo(record, "", "programma"), "/programma");
    const Json& sorgenti = oggetto(campo(record, "", "sorgenti"), "/sorgenti");
    for (const auto& [file, testo] : sorgenti.items()) {
        const std::string dove = "/sorgenti/" + file;
        traccia.sorgenti.push_back(SorgenteTraccia{file, righe(testo, dove), false});
    }
    const Json& libreria = vettore(campo(record, "", "libreria"), "/libreria");
    for (std::size_t i = 0; i < libreria.size(); ++i) {
        const std::string dove = "/libreria/" + std::to_string(i);
        const std::string file = stringa(libreria[i], dove);
        bool trovato = false;
        for (SorgenteTraccia& sorgente : traccia.sorgenti) {
            if (sorgente.file == file) {
                sorgente.libreria = true;
                trovato = true;
            }
        }
        if (!trovato) {
            rifiuta(dove, "\"" + file + "\" is not one of the header's sources");
        }
    }
    const Json& tipi = vettore(campo(record, "", "tipi"), "/tipi");
    for (std::size_t i = 0; i < tipi.size(); ++i) {
        const std::string dove = "/tipi/" + std::to_string(i);
        oggetto(tipi[i], dove);
        TipoNodo tipo;
        tipo.nome = stringa(campo(tipi[i], dove, "nome"), dove + "/nome");
        // The type joins traccia.tipi at the end of this pass, so the lookup sees just the types
        // before it and a hit means a repeated name. Names have to be unique because leggiNodo
        // finds a node's members through the name of its type.
        if (tipoDi(traccia, tipo.nome) != nullptr) {
            rifiuta(dove + "/nome", "type \"" + tipo.nome + "\" twice");
        }
        const Json& membri = vettore(campo(tipi[i], dove, "campi"), dove + "/campi");
        bool conCollegamento = false;
        for (std::size_t j = 0; j < membri.size(); ++j) {
            const std::string doveMembro = dove + "/campi/" + std::to_string(j);
            oggetto(membri[j], doveMembro);
            MembroTipo membro;
            membro.nome = stringa(campo(membri[j], doveMembro, "nome"), doveMembro + "/nome");
            membro.tipo = stringa(campo(membri[j], doveMembro, "tipo"), doveMembro + "/tipo");
            // The field may be left out, and the member then keeps the default of MembroTipo. When
            // present it must be a real boolean: 1 or "true" is refused.
            if (const auto segno = membri[j].find("collegamento"); segno != membri[j].end()) {
                if (!segno->is_boolean()) {
                    rifiuta(doveMembro + "/collegamento", "true or false expected");
                }
                membro.collegamento = segno->get<bool>();
            }
            conCollegamento = conCollegamento || membro.collegamento;
            tipo.membri.push_back(std::move(membro));
        }
        // This also refuses a type with an empty "campi", since the loop then never finds a link.
        if (!conCollegamento) {
            rifiuta(dove + "/campi", "a node type has at least one link (\"collegamento\": true)");
        }
        traccia.tipi.push_back(std::move(tipo));
    }
}

// A place in the sources: the file must be one of the header's, the line one of its.
void posizione(const Traccia& traccia, const Json& record, const std::string& dove,
               std::string& file, std::size_t& riga, bool senzaRiga = false) {
    // file and riga are filled before they are checked, so after a refusal they may hold a place
    // that does not exist. With no sources read yet, any file is refused, which is why the header
    // must come first.
    file = stringa(campo(record, dove, "file"), dove + "/file");
    const Json& numero = campo(record, dove, "riga");
    // With senzaRiga, which leggiCornice sets for the globals' frame, a null line becomes 0 and
    // passes the range test below whatever the file's length. Otherwise lines count from 1: in a
    // file of 10 lines, 10 is accepted and 11 refused.
    riga = senzaRiga && numero.is_null() ? 0 : naturale(numero, dove + "/riga", 1);
    for (const SorgenteTraccia& sorgente : traccia.sorgenti) {
        if (sorgente.file == file) {
            if (riga > sorgente.righe.size()) {
                rifiuta(dove + "/riga", "line " + std::to_string(riga) + " is past the end of " +
                                            file + " (" + std::to_string(sorgente.righe.size()) +
                                            " lines)");
            }
            return;
        }
    }
    rifiuta(dove + "/file", "\"" + file + "\" is not one of the header's sources");
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the record's fields, already parsed
VariabileTraccia leggiVariabile(const Json& record, const std::string& dove) {
    oggetto(record, dove);
    VariabileTraccia variabile;
    variabile.nome = stringa(campo(record, dove, "nome"), dove + "/nome");
    variabile.tipo = stringa(campo(record, dove, "tipo"), dove + "/tipo");
    const Json& valore = campo(record, dove, "valore");
    // A null "valore" stands for more than an unset variable: a variable with "campi" or
    // "illeggibile" must have it too, as checked below. Code that reads inizializzata as false has
    // to look at those two before calling the variable unset.
    variabile.inizializzata = !valore.is_null();
    if (variabile.inizializzata) {
        variabile.valore = stringa(valore, dove + "/valore");
    }
    // Whether the field was there matters later: leggiNodo tells a member without "punta" by
    // Bersaglio::assente, and treats links and plain members differently on that ground.
    if (const auto punta = record.find("punta"); punta != record.end()) {
        variabile.punta = bersaglio(*punta, dove + "/punta", variabile.puntaId);
    }
    // Ids start from 1, which leaves 0 free to mean that the variable is no node; nodiNominati
    // relies on it.
    if (const auto nodo = record.find("nodo"); nodo != record.end()) {
        variabile.nodo = naturale(*nodo, dove + "/nodo", 1);
    }
    if (const auto campi = record.find("campi"); campi != record.end()) {
        vettore(*campi, dove + "/campi");
        if (variabile.inizializzata) {
            rifiuta(dove + "/valore", "null expected beside \"campi\"");
        }
        // Each nested field is read as a variable in its own right, and the pointer grows with the
        // depth, for example "/pila/0/variabili/1/campi/2".
        for (std::size_t i = 0; i < campi->size(); ++i) {
            variabile.campi.push_back(
                leggiVariabile((*campi)[i], dove + "/campi/" + std::to_string(i)));
        }
    }
    if (const auto illeggibile = record.find("illeggibile"); illeggibile != record.end()) {
        variabile.illeggibile = stringa(*illeggibile, dove + "/illeggibile");
        if (variabile.inizializzata) {
            rifiuta(dove + "/valore", "null expected beside \"illeggibile\"");
        }
    }
    // Four forms are told apart in this order: null, "?", an object with "nodo" (a member of a
    // node) and an object without it (a variable of some function). Any other value, such as a
    // number or another string, is refused by the call to oggetto inside the third condition,
    // before find is used.
    if (const auto cella = record.find("cella"); cella != record.end()) {
        const std::string doveCella = dove + "/cella";
        if (cella->is_null()) {
            variabile.cella = CellaPuntata::nullo;
        } else if (cella->is_string() && cella->get<std::string>() == "?") {
            variabile.cella = CellaPuntata::ignoto;
        } else if (const auto nodo = oggetto(*cella, doveCella).find("nodo");
                   nodo != cella->end()) {
            variabile.cella = CellaPuntata::campo;
            variabile.cellaNodo = naturale(*nodo, doveCella + "/nodo", 1);
            variabile.cellaCampo = stringa(campo(*cella, doveCella, "campo"), doveCella + "/campo");
        } else {
            variabile.cella = CellaPuntata::variabile;
            variabile.cellaFunzione =
                stringa(campo(*cella, doveCella, "funzione"), doveCella + "/funzione");
            variabile.cellaNome = stringa(campo(*cella, doveCella, "nome"), doveCella + "/nome");
        }
    }
    if (const auto rif = record.find("rif"); rif != record.end()) {
        const std::string doveRif = dove + "/rif";
        if (rif->is_null()) {
            variabile.rif = Riferimento::ignoto;
            // Returning here is right only while "rif" is the last field read: a field added below
            // this block would be skipped for a variable whose reference is unknown.
            return variabile;
        }
        oggetto(*rif, doveRif);
        // As for "cella", the presence of "nodo" decides between a node's member and a variable,
        // and the other fields of the chosen form then become mandatory.
        if (const auto nodo = rif->find("nodo"); nodo != rif->end()) {
            variabile.rif = Riferimento::campo;
            variabile.rifNodo = naturale(*nodo, doveRif + "/nodo", 1);
            variabile.rifCampo = stringa(campo(*rif, doveRif, "campo"), doveRif + "/campo");
        } else {
            variabile.rif = Riferimento::variabile;
            variabile.rifFunzione =
                stringa(campo(*rif, doveRif, "funzione"), doveRif + "/funzione");
            variabile.rifNome = stringa(campo(*rif, doveRif, "nome"), doveRif + "/nome");
        }
    }
    return variabile;
}

StatoNodoTraccia statoNodo(const Json& record, const std::string& dove) {
    const std::string stato = stringa(campo(record, dove, "stato"), dove + "/stato");
    if (stato == "raggiungibile") {
        return StatoNodoTraccia::raggiungibile;
    }
    if (stato == "perso") {
        return StatoNodoTraccia::perso;
    }
    // rifiuta does not return, so past this test the text can only be "liberato". doveNodo is
    // built the same way, with "globale" as its last case; a new state needs its own test above
    // this one.
    if (stato != "liberato") {
        rifiuta(dove + "/stato", "\"raggiungibile\", \"perso\" or \"liberato\" expected");
    }
    return StatoNodoTraccia::liberato;
}

DoveNodo doveNodo(const Json& record, const std::string& dove) {
    const std::string testo = stringa(campo(record, dove, "dove"), dove + "/dove");
    if (testo == "heap") {
        return DoveNodo::heap;
    }
    if (testo == "pila") {
        return DoveNodo::pila;
    }
    if (testo != "globale") {
        rifiuta(dove + "/dove", "\"heap\", \"pila\" or \"globale\" expected");
    }
    return DoveNodo::globale;
}

// A node's record: its members as its type in the header lists them.
NodoTraccia leggiNodo(const Traccia& traccia, const Json& record, const std::string& dove) {
    oggetto(record, dove);
    NodoTraccia nodo;
    nodo.id = naturale(campo(record, dove, "id"), dove + "/id", 1);
    nodo.tipo = stringa(campo(record, dove, "tipo"), dove + "/tipo");
    // Points into traccia.tipi, which stays unchanged once the header has been read, so the
    // pointer holds for the whole function.
    const TipoNodo* tipo = tipoDi(traccia, nodo.tipo);
    if (tipo == nullptr) {
        rifiuta(dove + "/tipo", "\"" + nodo.tipo + "\" is not one of the header's \"tipi\"");
    }
    nodo.dove = doveNodo(record, dove);
    if (const auto nome = record.find("nome"); nome != record.end()) {
        nodo.nome = stringa(*nome, dove + "/nome");
    }
    // A node on the heap may do without a name, or have one; the others must have one that is not
    // empty.
    if (nodo.dove != DoveNodo::heap && nodo.nome.empty()) {
        rifiuta(dove + "/nome", "a node on the stack or global has its \"nome\"");
    }
    const std::string doveCampi = dove + "/campi";
    const Json& campi = vettore(campo(record, dove, "campi"), doveCampi);
    // The sizes must match before the loop, which uses the same index for the record's members and
    // for the type's.
    if (campi.size() != tipo->membri.size()) {
        rifiuta(doveCampi,
                std::to_string(tipo->membri.size()) + " members of " + nodo.tipo + " expected");
    }
    for (std::size_t i = 0; i < campi.size(); ++i) {
        const std::string doveCampo = doveCampi + "/" + std::to_string(i);
        VariabileTraccia membro = leggiVariabile(campi[i], doveCampo);
        const MembroTipo& atteso = tipo->membri[i];
        if (membro.nome != atteso.nome) {
            rifiuta(doveCampo + "/nome", "member \"" + atteso.nome + "\" expected here");
        }
        // A link without "punta" is accepted only if it has no value either, and is then taken as
        // pointing somewhere unknown. Together with the next test this gives a rule that holds for
        // each node returned: its links have a punta other than assente, and its other members
        // have exactly assente.
        if (atteso.collegamento && membro.punta == Bersaglio::assente) {
            if (membro.inizializzata) {
                rifiuta(doveCampo, "a link has \"punta\"");
            }
            membro.punta = Bersaglio::ignoto;  // a link not set
        }
        if (!atteso.collegamento && membro.punta != Bersaglio::assente) {
            rifiuta(doveCampo + "/punta", "only a link has \"punta\"");
        }
        nodo.campi.push_back(std::move(membro));
    }
    nodo.stato = statoNodo(record, dove);
    const std::string doveAllocato = dove + "/allocato";
    const Json& allocato = oggetto(campo(record, dove, "allocato"), doveAllocato);
    posizione(traccia, allocato, doveAllocato, nodo.allocato.file, nodo.allocato.riga);
    const auto liberato = record.find("liberato");
    // Comparing the two conditions refuses both mismatches at once: a freed node that does not say
    // where it was freed, and a node not freed that does.
    if ((liberato != record.end()) != (nodo.stato == StatoNodoTraccia::liberato)) {
        rifiuta(dove + "/liberato",
                "where it was freed, exactly when its \"stato\" is \"liberato\"");
    }
    if (liberato != record.end()) {
        oggetto(*liberato, dove + "/liberato");
        posizione(traccia, *liberato, dove + "/liberato", nodo.liberato.file, nodo.liberato.riga);
    }
    return nodo;
}

// Checks that every node a variable (or member, or field) names is one of
// the step's: noto(id) says whether it is.
template <typename Noto>
// NOLINTNEXTLINE(misc-no-recursion): as deep as the variable's fields
void nodiNominati(const VariabileTraccia& v, const std::string& dove, const Noto& noto) {
    // dentro is the part of the pointer below dove, so the message leads to the very field that
    // holds the unknown id.
    const auto controlla = [&](std::size_t id, const char* dentro) {
        if (!noto(id)) {
            rifiuta(dove + dentro,
                    "node " + std::to_string(id) + " is not one of the step's nodes");
        }
    };
    // Null and unknown targets name no node, so there is nothing to look up for them.
    if (v.punta == Bersaglio::nodo) {
        controlla(v.puntaId, "/punta");
    }
    if (v.nodo != 0) {
        controlla(v.nodo, "/nodo");
    }
    if (v.rif == Riferimento::campo) {
        controlla(v.rifNodo, "/rif/nodo");
    }
    if (v.cella == CellaPuntata::campo) {
        controlla(v.cellaNodo, "/cella/nodo");
    }
    // Fields can point to nodes too, so they go through the same checks, at whatever depth they
    // lie.
    for (std::size_t i = 0; i < v.campi.size(); ++i) {
        nodiNominati(v.campi[i], dove + "/campi/" + std::to_string(i), noto);
    }
}

// A frame of pila, the globals' pseudo-frame ("::") among them, with the
// nodes its variables name checked against the step's.
template <typename NodoNoto>
CorniceTraccia leggiCornice(const Traccia& traccia, const Json& record, const std::string& dove,
                            const NodoNoto& nodoNoto) {
    CorniceTraccia cornice;
    // Read before the place, because the name decides whether a null line is allowed: only the
    // "::" frame may have one.
    cornice.funzione = stringa(campo(record, dove, "funzione"), dove + "/funzione");
    posizione(traccia, record, dove, cornice.file, cornice.riga, cornice.funzione == "::");
    const Json& variabili = vettore(campo(record, dove, "variabili"), dove + "/variabili");
    for (std::size_t j = 0; j < variabili.size(); ++j) {
        const std::string doveVar = dove + "/variabili/" + std::to_string(j);
        cornice.variabili.push_back(leggiVariabile(variabili[j], doveVar));
        // Checked as soon as it is read, so leggiPasso must have brought the known nodes up to
        // date before it reads the frames.
        nodiNominati(cornice.variabili.back(), doveVar, nodoNoto);
    }
    return cornice;
}

// The nodes known so far, by id, with the last record of each: a step's
// "nodi" holds only those that changed.
struct NodiNoti {
    // A freed node stays here, with its state "liberato", until a step lists it in "rimossi". The
    // map keeps the ids in rising order, and a step with all its nodes gets them in that order.
    std::map<std::size_t, NodoTraccia> vivi;
    std::unordered_set<std::size_t> rimossi;  // ids never to be used again
};

// An address as the trace writes it, "0x55555556aeb0".
std::uint64_t indirizzo(const Json& valore, const std::string& dove) {
    const std::string testo = stringa(valore, dove);
    // From 3 to 18 characters means "0x" and 1 to 16 hex digits, which fit in 64 bits, so stoull
    // below can neither overflow nor find nothing to read. "0x55555556aeb0" has 14 characters, 12
    // of them digits. Capital letters are refused, in the digits and in the "0x".
    if (testo.size() < 3 || testo.size() > 18 || testo.compare(0, 2, "0x") != 0 ||
        testo.find_first_not_of("0123456789abcdef", 2) != std::string::npos) {
        rifiuta(dove, "an address (\"0x\" and hex digits) expected");
    }
    return std::stoull(testo.substr(2), nullptr, 16);
}

// A heap block of an access outside any object: {"inizio", "dimensione",
// "allocato"?, "liberato"?, "spostato"?}.
BloccoErrore leggiBlocco(const Json& blocco, const std::string& dove, const Traccia& traccia) {
    oggetto(blocco, dove);
    BloccoErrore b;
    b.inizio = indirizzo(campo(blocco, dove, "inizio"), dove + "/inizio");
    b.dimensione = naturale(campo(blocco, dove, "dimensione"), dove + "/dimensione", 0);
    if (const auto allocato = blocco.find("allocato"); allocato != blocco.end()) {
        oggetto(*allocato, dove + "/allocato");
        b.conAllocato = true;
        posizione(traccia, *allocato, dove + "/allocato", b.allocato.file, b.allocato.riga);
    }
    // The presence of the field is what says the block was freed. A null value means freed at an
    // unknown place: liberato is then true and conLiberatoDove is not set.
    if (const auto liberato = blocco.find("liberato"); liberato != blocco.end()) {
        b.liberato = true;
        if (!liberato->is_null()) {
            oggetto(*liberato, dove + "/liberato");
            b.conLiberatoDove = true;
            posizione(traccia, *liberato, dove + "/liberato", b.liberatoDove.file,
                      b.liberatoDove.riga);
        }
    }
    if (const auto spostato = blocco.find("spostato"); spostato != blocco.end()) {
        b.spostato = indirizzo(*spostato, dove + "/spostato");
    }
    return b;
}

// An access outside any object: {"accesso", "indirizzo", "byte"?, "blocco"?,
// "seguente"?, "variabile"?}: the block it is in (freed) or past the end of,
// and the live block whose start it is just before; or the local array it
// left, {"nome", "inizio", "dimensione", "elemento"}.
void leggiFuori(const Json& voce, const std::string& dove, const Traccia& traccia,
                ErroreMemoria& errore) {
    // Fills the fields particular to this kind of error. The place in the sources, which the other
    // kinds have as well, is left to leggiErrori.
    errore.genere = GenereErrore::fuori;
    const std::string accesso = stringa(campo(voce, dove, "accesso"), dove + "/accesso");
    if (accesso != "lettura" && accesso != "scrittura") {
        rifiuta(dove + "/accesso", "\"lettura\" or \"scrittura\" expected");
    }
    errore.scrittura = accesso == "scrittura";
    errore.indirizzo = indirizzo(campo(voce, dove, "indirizzo"), dove + "/indirizzo");
    if (const auto byte = voce.find("byte"); byte != voce.end()) {
        errore.byte = naturale(*byte, dove + "/byte", 1);
    }
    if (const auto blocco = voce.find("blocco"); blocco != voce.end()) {
        errore.conBlocco = true;
        errore.blocco = leggiBlocco(*blocco, dove + "/blocco", traccia);
    }
    if (const auto seguente = voce.find("seguente"); seguente != voce.end()) {
        errore.conSeguente = true;
        errore.seguente = leggiBlocco(*seguente, dove + "/seguente", traccia);
        // The block must start strictly above the address: for an access at 0x1000, a block that
        // starts at 0x1000 is refused and one at 0x1001 accepted. A block with "liberato" is
        // refused even if that field is null.
        if (errore.seguente.liberato || errore.seguente.inizio <= errore.indirizzo) {
            rifiuta(dove + "/seguente", "a live block above the address expected");
        }
    }
    if (const auto variabile = voce.find("variabile"); variabile != voce.end()) {
        const std::string qui = dove + "/variabile";
        oggetto(*variabile, qui);
        errore.conVariabile = true;
        ArrayErrore& a = errore.variabile;
        a.nome = stringa(campo(*variabile, qui, "nome"), qui + "/nome");
        a.inizio = indirizzo(campo(*variabile, qui, "inizio"), qui + "/inizio");
        a.dimensione = naturale(campo(*variabile, qui, "dimensione"), qui + "/dimensione", 1);
        a.elemento = naturale(campo(*variabile, qui, "elemento"), qui + "/elemento", 1);
        // Tested after the blocks have been looked for, so the result does not depend on the order
        // of the fields in the record.
        if (errore.conBlocco || errore.conSeguente) {
            rifiuta(qui, "a local array or a heap block expected, not both");
        }
    }
}

// The memory errors of a step or of the last record ("memoria"), each
// {"errore", "accesso"?, "nodo", "campo"?, "file", "riga"}, or an access
// outside any object (see leggiFuori), without "nodo".
std::vector<ErroreMemoria> leggiErrori(const Json& record, const Traccia& traccia) {
    // A record without "memoria" has no errors and gives an empty list. Whether the nodes named
    // are known is not decided here, since the known nodes are not passed in: leggiPasso does that
    // with the list it gets back.
    std::vector<ErroreMemoria> errori;
    const auto memoria = record.find("memoria");
    if (memoria == record.end()) {
        return errori;
    }
    vettore(*memoria, "/memoria");
    for (std::size_t i = 0; i < memoria->size(); ++i) {
        const std::string dove = "/memoria/" + std::to_string(i);
        const Json& voce = oggetto((*memoria)[i], dove);
        ErroreMemoria errore;
        const std::string genere = stringa(campo(voce, dove, "errore"), dove + "/errore");
        // These two kinds are accesses to a member, so both "accesso" and "campo" are mandatory.
        // "doppio" has neither, and "fuori" reads its own fields in leggiFuori.
        if (genere == "liberato" || genere == "non_impostato") {
            errore.genere =
                genere == "liberato" ? GenereErrore::liberato : GenereErrore::nonImpostato;
            const std::string accesso = stringa(campo(voce, dove, "accesso"), dove + "/accesso");
            if (accesso != "lettura" && accesso != "scrittura") {
                rifiuta(dove + "/accesso", "\"lettura\" or \"scrittura\" expected");
            }
            errore.scrittura = accesso == "scrittura";
            errore.campo = stringa(campo(voce, dove, "campo"), dove + "/campo");
        } else if (genere == "doppio") {
            errore.genere = GenereErrore::doppio;
        } else if (genere == "fuori") {
            leggiFuori(voce, dove, traccia, errore);
        } else {
            rifiuta(dove + "/errore",
                    "\"liberato\", \"non_impostato\", \"doppio\" or \"fuori\" expected");
        }
        // An access outside any object has no node to name; anyone who looks up errore.nodo has to
        // test the kind first, as leggiPasso does.
        if (errore.genere != GenereErrore::fuori) {
            errore.nodo = naturale(campo(voce, dove, "nodo"), dove + "/nodo", 1);
        }
        posizione(traccia, voce, dove, errore.dove.file, errore.dove.riga);
        errori.push_back(std::move(errore));
    }
    return errori;
}

PassoTraccia leggiPasso(const Json& record, const Traccia& traccia, std::size_t atteso,
                        NodiNoti& noti, bool soloCambiati) {
    // The order of the work matters: first the recorded nodes go into noti, then the removed ones
    // leave it, and only then are the ids named by links, frames and errors checked. Checked
    // earlier, a pointer to a node new in this step would be refused, and one to a node just
    // removed would pass.
    PassoTraccia passo;
    passo.passo = naturale(campo(record, "", "passo"), "/passo", 0);
    // atteso is the number of steps already read, so the numbers must run 0, 1, 2 with no gap and
    // no repeat.
    if (passo.passo != atteso) {
        rifiuta("/passo", "step " + std::to_string(atteso) + " expected here");
    }
    const std::string evento = stringa(campo(record, "", "evento"), "/evento");
    if (evento == "riga") {
        passo.evento = EventoTraccia::riga;
    } else if (evento == "chiamata") {
        passo.evento = EventoTraccia::chiamata;
    } else if (evento == "ritorno") {
        passo.evento = EventoTraccia::ritorno;
    } else {
        rifiuta("/evento", "\"riga\", \"chiamata\" or \"ritorno\" expected");
    }
    if (const auto ritorna = record.find("ritorna"); ritorna != record.end()) {
        if (passo.evento != EventoTraccia::ritorno) {
            rifiuta("/ritorna", "only a return has a returned value");
        }
        passo.conRitorna = true;
        passo.ritorna = stringa(*ritorna, "/ritorna");
        // Looked at only beside "ritorna": it tells where the returned value points, and the id is
        // checked further down, once the step's nodes are known.
        if (const auto punta = record.find("punta"); punta != record.end()) {
            passo.ritornaPunta = bersaglio(*punta, "/punta", passo.ritornaId);
        }
    }
    posizione(traccia, record, "", passo.file, passo.riga);
    passo.funzione = stringa(campo(record, "", "funzione"), "/funzione");
    if (const auto contesto = record.find("contesto"); contesto != record.end()) {
        oggetto(*contesto, "/contesto");
        passo.conContesto = true;
        posizione(traccia, *contesto, "/contesto", passo.contestoFile, passo.contestoRiga);
    }

    std::unordered_set<std::size_t> ids;  // of the nodes this step records
    if (const auto nodi = record.find("nodi"); nodi != record.end()) {
        vettore(*nodi, "/nodi");
        for (std::size_t i = 0; i < nodi->size(); ++i) {
            const std::string dove = "/nodi/" + std::to_string(i);
            NodoTraccia nodo = leggiNodo(traccia, (*nodi)[i], dove);
            if (!ids.insert(nodo.id).second) {
                rifiuta(dove + "/id", "node " + std::to_string(nodo.id) + " twice");
            }
            if (noti.rimossi.count(nodo.id) != 0) {
                rifiuta(dove + "/id", "node " + std::to_string(nodo.id) +
                                          " was removed: an id is never used again");
            }
            // Replaces the whole earlier record of the node, if there was one, so a changed node
            // must be recorded with all its members.
            noti.vivi[nodo.id] = std::move(nodo);
        }
    }
    if (const auto rimossi = record.find("rimossi"); rimossi != record.end()) {
        vettore(*rimossi, "/rimossi");
        for (std::size_t i = 0; i < rimossi->size(); ++i) {
            const std::string dove = "/rimossi/" + std::to_string(i);
            const std::size_t id = naturale((*rimossi)[i], dove, 1);
            // Nothing erased means that the id was never recorded, was removed by an earlier step,
            // or appears twice in this list.
            if (noti.vivi.erase(id) == 0) {
                rifiuta(dove, "node " + std::to_string(id) + " is not there to remove");
            }
            // Without this test a node recorded in this step and removed by it would be gone from
            // vivi, and the at() calls below would throw for its id.
            if (ids.count(id) != 0) {
                rifiuta(dove, "node " + std::to_string(id) + " both recorded and removed");
            }
            // Kept so that the test on "nodi" can refuse the id if a later step uses it again.
            noti.rimossi.insert(id);
        }
    }
    const auto nodoNoto = [&](std::size_t id) { return noti.vivi.count(id) != 0; };
    if (passo.ritornaPunta == Bersaglio::nodo && !nodoNoto(passo.ritornaId)) {
        rifiuta("/punta", "node " + std::to_string(passo.ritornaId) + " is not among the nodes");
    }
    // The links of the nodes this step recorded; the others were checked
    // when they were recorded, and a node they point to is never removed
    // without them being recorded again.
    if (const auto nodi = record.find("nodi"); nodi != record.end()) {
        // A second pass over "nodi", since a link may lead to a node that comes later in the same
        // array: if node 1 points to node 2 and both are new, 2 is still unknown while 1 is being
        // read. The raw "id" can be taken directly here because leggiNodo has already checked it.
        for (std::size_t i = 0; i < nodi->size(); ++i) {
            const NodoTraccia& nodo = noti.vivi.at((*nodi)[i].at("id").get<std::size_t>());
            for (std::size_t k = 0; k < nodo.campi.size(); ++k) {
                nodiNominati(nodo.campi[k],
                             "/nodi/" + std::to_string(i) + "/campi/" + std::to_string(k),
                             nodoNoto);
            }
        }
    }
    passo.soloCambiati = soloCambiati;
    if (soloCambiati) {
        // The step then holds just the changes, so the total is given apart: with 100 known nodes
        // and 2 recorded in this step, quantiNodi is 100 and nodi has 2 elements.
        passo.quantiNodi = noti.vivi.size();
        // The set puts the ids in rising order, as the map does in the other branch: nodes
        // recorded as 7, 3 come out as 3, 7.
        for (const std::size_t id : std::set<std::size_t>(ids.begin(), ids.end())) {
            passo.nodi.push_back(noti.vivi.at(id));
        }
        if (const auto rimossi = record.find("rimossi"); rimossi != record.end()) {
            for (const Json& id : *rimossi) {
                passo.rimossi.push_back(id.get<std::size_t>());
            }
            std::sort(passo.rimossi.begin(), passo.rimossi.end());
        }
    } else {
        // Copies each known node into the step, changed or not, so that the step stands by itself.
        // The cost is the number of nodes at every step, which soloCambiati avoids on long traces.
        passo.nodi.reserve(noti.vivi.size());
        for (const auto& [id, nodo] : noti.vivi) {
            passo.nodi.push_back(nodo);
        }
    }

    const Json& pila = vettore(campo(record, "", "pila"), "/pila");
    for (std::size_t i = 0; i < pila.size(); ++i) {
        const std::string dove = "/pila/" + std::to_string(i);
        oggetto(pila[i], dove);
        // An entry with "omesse" is not a frame but the count of those left out at that point. For
        // two frames, then {"omesse": 40}, then one more frame, omesse is 40, omesseDopo is 2 and
        // pila has 3 elements. As the count is at least 1, a value above 0 shows that one was
        // already found.
        if (const auto omesse = pila[i].find("omesse"); omesse != pila[i].end()) {
            if (passo.omesse > 0) {
                rifiuta(dove, "frames left out twice");
            }
            passo.omesse = naturale(*omesse, dove + "/omesse", 1);
            passo.omesseDopo = passo.pila.size();
            continue;
        }
        CorniceTraccia cornice = leggiCornice(traccia, pila[i], dove, nodoNoto);
        // The globals go into a field of their own, never into pila. Requiring them in the last
        // place also means there can be just one such frame.
        if (cornice.funzione == "::") {
            if (i + 1 != pila.size()) {
                rifiuta(dove + "/funzione", "the globals (\"::\") come last");
            }
            passo.conGlobali = true;
            passo.globali = std::move(cornice);
        } else {
            passo.pila.push_back(std::move(cornice));
        }
    }
    // Neither the globals nor a count of frames left out is enough, since they add nothing to
    // pila. Code that uses a step may therefore take its first frame without a test.
    if (passo.pila.empty()) {
        rifiuta("/pila", "at least the frame of the running function expected");
    }
    if (const auto uscita = record.find("uscita"); uscita != record.end()) {
        passo.uscita = stringa(*uscita, "/uscita");
    }
    if (const auto errori = record.find("errori"); errori != record.end()) {
        passo.errori = stringa(*errori, "/errori");
    }
    passo.memoria = leggiErrori(record, traccia);
    for (std::size_t i = 0; i < passo.memoria.size(); ++i) {
        if (passo.memoria[i].genere != GenereErrore::fuori && !nodoNoto(passo.memoria[i].nodo)) {
            rifiuta("/memoria/" + std::to_string(i) + "/nodo",
                    "node " + std::to_string(passo.memoria[i].nodo) + " is not among the nodes");
        }
    }
    return passo;
}

// The last record into traccia.fine; letti, the steps read before it, or
// nullptr when they were not read (nor the header, whose sources a place
// is then not checked against).
void leggiFine(const Json& record, Traccia& traccia, const std::size_t* letti) {
    FineTraccia& fine = traccia.fine;
    const std::string motivo = stringa(campo(record, "", "fine"), "/fine");
    if (motivo == "uscito") {
        fine.motivo = MotivoFine::uscito;
    } else if (motivo == "segnale") {
        fine.motivo = MotivoFine::segnale;
    } else if (motivo == "passi") {
        fine.motivo = MotivoFine::passi;
    } else if (motivo == "tempo") {
        fine.motivo = MotivoFine::tempo;
    } else {
        rifiuta("/fine", "\"uscito\", \"segnale\", \"passi\" or \"tempo\" expected");
    }
    fine.stato = intero(campo(record, "", "stato"), "/stato");
    // The field must be there, but may be null unless the run ended by a signal. In that case an
    // empty name is refused just as null is.
    const Json& segnale = campo(record, "", "segnale");
    if (!segnale.is_null()) {
        fine.segnale = stringa(segnale, "/segnale");
    }
    if (fine.motivo == MotivoFine::segnale && fine.segnale.empty()) {
        rifiuta("/segnale", "the signal's name expected");
    }
    const Json& file = campo(record, "", "file");
    const Json& riga = campo(record, "", "riga");
    // The pointer in the message leads to whichever of the two is null.
    if (file.is_null() != riga.is_null()) {
        rifiuta(file.is_null() ? "/file" : "/riga",
                "\"file\" and \"riga\" are both null or neither");
    }
    fine.conPosizione = !file.is_null();
    if (fine.conPosizione && letti != nullptr) {
        posizione(traccia, record, "", fine.file, fine.riga);
    } else if (fine.conPosizione) {
        fine.file = stringa(file, "/file");
        fine.riga = naturale(riga, "/riga", 1);
    }
    // Counted against the steps really read when letti is given: after steps 0, 1 and 2 it must be
    // 3.
    fine.passi = naturale(campo(record, "", "passi"), "/passi", 0);
    if (letti != nullptr && fine.passi != *letti) {
        rifiuta("/passi", std::to_string(*letti) + " steps were recorded");
    }
    fine.uscita = stringa(campo(record, "", "uscita"), "/uscita");
    fine.errori = stringa(campo(record, "", "errori"), "/errori");
    fine.memoria = leggiErrori(record, traccia);
    // Set last, once the whole record has been accepted; from then on leggiTracciaAPassi refuses
    // any further line.
    traccia.conFine = true;
}

}  // namespace

// Gives each step to ogni as soon as it is read and does not keep it, so the caller may move from
// it; traccia.passi stays empty. On false, errore has the form NAME:LINE: error: TEXT, and ogni
// has already had the steps before the bad record, which the caller must be ready to discard.
bool leggiTracciaAPassi(std::istream& ingresso, Traccia& traccia,
                        const std::function<void(PassoTraccia& passo)>& ogni, std::string& errore,
                        const std::string& nome, bool soloCambiati) {
    traccia = Traccia{};
    NodiNoti noti;
    // Serves twice: as the number the next step must have, and as the total the last record must
    // declare.
    std::size_t letti = 0;
    errore.clear();
    std::string riga;
    std::size_t numero = 0;
    // Returns false itself, so that a failure is a single return statement.
    const auto sbaglio = [&](const std::string& testo) {
        errore = nome + ":" + std::to_string(numero) + ": error: " + testo;
        return false;
    };
    while (std::getline(ingresso, riga)) {
        ++numero;
        // Comes before the parsing, so even an empty line after the last record is refused.
        if (traccia.conFine) {
            return sbaglio("a record after the last one (\"fine\")");
        }
        Json record;
        try {
            record = Json::parse(riga);
        } catch (const Json::parse_error& e) {
            // nlohmann's message says "parse error at line 1, column C: WHAT";
            // the column is kept, as a compiler would give it.
            std::string testo = e.what();
            // For a message with "column 5: syntax error" on the third line of t.jsonl, the text
            // between "column " and the next ": " is 5, and errore becomes "t.jsonl:3:5: error:
            // not JSON: syntax error". If the message lacks either mark, the whole of it is used
            // below, without a column.
            const std::string segno = "column ";
            const std::size_t dove = testo.find(segno);
            if (dove != std::string::npos) {
                const std::size_t dopo = testo.find(": ", dove);
                if (dopo != std::string::npos) {
                    const std::string colonna =
                        testo.substr(dove + segno.size(), dopo - dove - segno.size());
                    errore = nome + ":" + std::to_string(numero) + ":";
                    errore += colonna;
                    errore += ": error: not JSON: " + testo.substr(dopo + 2);
                    return false;
                }
            }
            return sbaglio("not JSON: " + testo);
        }
        // ogni runs inside this try as well: a Json::exception it throws is reported as an error
        // of the trace, while other exceptions, such as running out of memory, go through to the
        // caller.
        try {
            oggetto(record, "");
            if (numero == 1) {
                if (!record.contains("traccia")) {
                    rifiuta("", "the header expected (\"traccia\", \"programma\", \"sorgenti\")");
                }
                leggiIntestazione(record, traccia);
            } else if (record.contains("passo")) {
                PassoTraccia passo = leggiPasso(record, traccia, letti, noti, soloCambiati);
                // Counted before ogni is called, so letti already includes the step being handed
                // over.
                ++letti;
                ogni(passo);
            } else if (record.contains("fine")) {
                leggiFine(record, traccia, &letti);
            } else {
                rifiuta("", "a step (\"passo\") or the last record (\"fine\") expected");
            }
        } catch (const Malformato& m) {
            return sbaglio((m.dove.empty() ? "" : m.dove + ": ") + m.cosa);
        } catch (const Json::exception& e) {
            return sbaglio(e.what());
        }
    }
    // The loop also ends at the normal end of the input, which sets eofbit and failbit; only
    // badbit tells of a failed read. Tested first, so that such a failure is not reported as a
    // trace without its last record.
    if (ingresso.bad()) {
        return sbaglio("the trace could not be read");
    }
    if (numero == 0) {
        ++numero;
        return sbaglio("the trace is empty: the header expected");
    }
    if (!traccia.conFine) {
        return sbaglio("the trace ends without its last record (\"fine\")");
    }
    return true;
}

// Keeps the whole trace in memory, moving each step out of the reader's hands. When the reading
// fails, traccia.passi still gets the steps read before the error, so the result has to be tested
// before the trace is used.
bool leggiTraccia(std::istream& ingresso, Traccia& traccia, std::string& errore,
                  const std::string& nome) {
    std::vector<PassoTraccia> passi;
    const bool letta = leggiTracciaAPassi(
        ingresso, traccia, [&](PassoTraccia& passo) { passi.push_back(std::move(passo)); }, errore,
        nome);
    traccia.passi = std::move(passi);
    return letta;
}

// coda is the tail of a trace, its last record at the end and, if there is room, the step before
// it. fine is written only on success; ultimoPasso is emptied at the start and stays so when no
// step with a place is found, which is not an error.
bool leggiFineDallaCoda(const std::string& coda, FineTraccia& fine, PostoTraccia& ultimoPasso,
                        std::string& errore) {
    std::vector<std::string> righe;
    std::size_t da = 0;
    while (da < coda.size()) {
        // When the last line has no newline, find gives npos and min brings it back to the end of
        // the text. Empty lines are dropped: "a\n\nb" gives "a" and "b".
        const std::size_t a = std::min(coda.find('\n', da), coda.size());
        if (a > da) {
            righe.push_back(coda.substr(da, a - da));
        }
        da = a + 1;
    }
    ultimoPasso = PostoTraccia{};
    if (righe.empty()) {
        errore = "the trace is empty";
        return false;
    }
    // With false as its third argument parse does not throw but returns a discarded value, which
    // is tested next.
    const Json record = Json::parse(righe.back(), nullptr, false);
    if (record.is_discarded() || !record.is_object() || !record.contains("fine")) {
        errore = "the trace ends without its last record (\"fine\")";
        return false;
    }
    Traccia traccia;
    try {
        // traccia here is empty, with no sources, so the null letti tells leggiFine to take the
        // file and line as written and not to compare the number of steps.
        leggiFine(record, traccia, nullptr);
    } catch (const Malformato& m) {
        errore = (m.dove.empty() ? "" : m.dove + ": ") + m.cosa;
        return false;
    } catch (const Json::exception& e) {
        errore = e.what();
        return false;
    }
    fine = traccia.fine;
    // The line before the last may be the header, if no step was recorded, or a piece of a record,
    // if the tail was cut in the middle of a line. Both fail the test below and leave ultimoPasso
    // empty.
    if (righe.size() >= 2) {
        const Json passo = Json::parse(righe[righe.size() - 2], nullptr, false);
        // value gives a null Json for a missing field, so absence and a wrong type fail alike.
        // Once the test is passed both fields are known to exist, which operator[] needs on a
        // const object, as it cannot add them.
        if (passo.is_object() && passo.contains("passo") &&
            passo.value("file", Json()).is_string() &&
            passo.value("riga", Json()).is_number_unsigned()) {
            ultimoPasso.file = passo["file"].get<std::string>();
            ultimoPasso.riga = passo["riga"].get<std::size_t>();
        }
    }
    return true;
}
