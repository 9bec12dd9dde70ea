#include "leggi_traccia.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace {

// sorgenti keeps the order the trace gives its files in.
using Json = nlohmann::ordered_json;

// What is wrong with one record, and where inside it, as a JSON pointer
// ("/pila/0/variabili/1/punta").
struct Malformato {
    std::string dove;
    std::string cosa;
};

[[noreturn]] void rifiuta(const std::string& dove, const std::string& cosa) {
    throw Malformato{dove, cosa};
}

const Json& campo(const Json& oggetto, const std::string& dove, const char* nome) {
    const auto trovato = oggetto.find(nome);
    if (trovato == oggetto.end()) {
        rifiuta(dove, std::string("\"") + nome + "\" is missing");
    }
    return *trovato;
}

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
        rifiuta(dove, "a whole number expected");
    }
    const auto numero = valore.get<std::uint64_t>();
    if (numero < minimo || numero > SIZE_MAX) {
        rifiuta(dove, "a number from " + std::to_string(minimo) + " expected");
    }
    return static_cast<std::size_t>(numero);
}

int intero(const Json& valore, const std::string& dove) {
    if (!valore.is_number_integer()) {
        rifiuta(dove, "an int expected");
    }
    if (valore.is_number_unsigned()) {
        if (valore.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) {
            rifiuta(dove, "an int expected");
        }
        return static_cast<int>(valore.get<std::uint64_t>());
    }
    const auto numero = valore.get<std::int64_t>();
    if (numero < INT_MIN || numero > INT_MAX) {
        rifiuta(dove, "an int expected");
    }
    return static_cast<int>(numero);
}

// A node's id, null, or "?": where a pointer or a succ points.
Bersaglio bersaglio(const Json& valore, const std::string& dove, std::size_t& id) {
    if (valore.is_null()) {
        return Bersaglio::nullo;
    }
    if (valore.is_string() && valore.get<std::string>() == "?") {
        return Bersaglio::ignoto;
    }
    if (!valore.is_number_integer()) {
        rifiuta(dove, "a node's id, null or \"?\" expected");
    }
    id = naturale(valore, dove, 1);
    return Bersaglio::nodo;
}

std::vector<std::string> righe(const Json& valore, const std::string& dove) {
    std::vector<std::string> testo;
    const Json& elenco = vettore(valore, dove);
    testo.reserve(elenco.size());
    for (std::size_t i = 0; i < elenco.size(); ++i) {
        testo.push_back(stringa(elenco[i], dove + "/" + std::to_string(i)));
    }
    return testo;
}

void leggiIntestazione(const Json& record, Traccia& traccia) {
    const Json& versione = campo(record, "", "traccia");
    if (versione.is_number_integer() && versione.get<std::int64_t>() == 1) {
        rifiuta("/traccia",
                "a trace of version 1, which this reader no longer reads: trace the program "
                "again (version 2 expected)");
    }
    if (!versione.is_number_integer() || versione.get<std::int64_t>() != 2) {
        rifiuta("/traccia", "version 2 expected (this reader knows no other)");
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
}

// A place in the sources: the file must be one of the header's, the line one of its.
void posizione(const Traccia& traccia, const Json& record, const std::string& dove,
               std::string& file, std::size_t& riga, bool senzaRiga = false) {
    file = stringa(campo(record, dove, "file"), dove + "/file");
    const Json& numero = campo(record, dove, "riga");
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

VariabileTraccia leggiVariabile(const Json& record, const std::string& dove) {
    oggetto(record, dove);
    VariabileTraccia variabile;
    variabile.nome = stringa(campo(record, dove, "nome"), dove + "/nome");
    variabile.tipo = stringa(campo(record, dove, "tipo"), dove + "/tipo");
    const Json& valore = campo(record, dove, "valore");
    variabile.inizializzata = !valore.is_null();
    if (variabile.inizializzata) {
        variabile.valore = stringa(valore, dove + "/valore");
    }
    if (const auto punta = record.find("punta"); punta != record.end()) {
        variabile.punta = bersaglio(*punta, dove + "/punta", variabile.puntaId);
    }
    if (const auto illeggibile = record.find("illeggibile"); illeggibile != record.end()) {
        variabile.illeggibile = stringa(*illeggibile, dove + "/illeggibile");
        if (variabile.inizializzata) {
            rifiuta(dove + "/valore", "null expected beside \"illeggibile\"");
        }
    }
    if (const auto cella = record.find("cella"); cella != record.end()) {
        const std::string doveCella = dove + "/cella";
        if (cella->is_null()) {
            variabile.cella = CellaPuntata::nullo;
        } else if (cella->is_string() && cella->get<std::string>() == "?") {
            variabile.cella = CellaPuntata::ignoto;
        } else if (const auto succ = oggetto(*cella, doveCella).find("succ");
                   succ != cella->end()) {
            variabile.cella = CellaPuntata::succ;
            variabile.cellaSucc = naturale(*succ, doveCella + "/succ", 1);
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
            return variabile;
        }
        oggetto(*rif, doveRif);
        if (const auto succ = rif->find("succ"); succ != rif->end()) {
            variabile.rif = Riferimento::succ;
            variabile.rifSucc = naturale(*succ, doveRif + "/succ", 1);
        } else {
            variabile.rif = Riferimento::variabile;
            variabile.rifFunzione =
                stringa(campo(*rif, doveRif, "funzione"), doveRif + "/funzione");
            variabile.rifNome = stringa(campo(*rif, doveRif, "nome"), doveRif + "/nome");
        }
    }
    return variabile;
}

const Json* membro(const Json& record, const char* nome) {
    const auto trovato = record.find(nome);
    return trovato == record.end() ? nullptr : &*trovato;
}

// A place read without building a path for each field: false when anything
// is wrong with it, for the checked reading to say what.
bool postoVeloce(const Traccia& traccia, const Json* posto, PostoTraccia& letto) {
    if (posto == nullptr || !posto->is_object()) {
        return false;
    }
    const Json* file = membro(*posto, "file");
    const Json* riga = membro(*posto, "riga");
    if (file == nullptr || !file->is_string() || riga == nullptr || !riga->is_number_unsigned()) {
        return false;
    }
    const auto numero = riga->get<std::uint64_t>();
    const auto& nome = file->get_ref<const std::string&>();
    for (const SorgenteTraccia& sorgente : traccia.sorgenti) {
        if (sorgente.file == nome) {
            if (numero < 1 || numero > sorgente.righe.size()) {
                return false;
            }
            letto.file = nome;
            letto.riga = static_cast<std::size_t>(numero);
            return true;
        }
    }
    return false;
}

// A node read the same way: a step holds every node the program made, so
// that most of a long trace is nodes.
bool nodoVeloce(const Traccia& traccia, const Json& record, NodoTraccia& nodo) {
    if (!record.is_object()) {
        return false;
    }
    const Json* id = membro(record, "id");
    const Json* valore = membro(record, "valore");
    const Json* succ = membro(record, "succ");
    const Json* stato = membro(record, "stato");
    if (id == nullptr || !id->is_number_unsigned() || id->get<std::uint64_t>() < 1 ||
        valore == nullptr || !valore->is_number_integer() || succ == nullptr || stato == nullptr ||
        !stato->is_string()) {
        return false;
    }
    nodo.id = static_cast<std::size_t>(id->get<std::uint64_t>());
    const std::int64_t numero = valore->is_number_unsigned()
                                    ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                          valore->get<std::uint64_t>(), INT64_MAX))
                                    : valore->get<std::int64_t>();
    if (numero < INT_MIN || numero > INT_MAX) {
        return false;
    }
    nodo.valore = static_cast<int>(numero);
    if (succ->is_null()) {
        nodo.succ = Bersaglio::nullo;
    } else if (succ->is_number_unsigned() && succ->get<std::uint64_t>() >= 1) {
        nodo.succ = Bersaglio::nodo;
        nodo.succId = static_cast<std::size_t>(succ->get<std::uint64_t>());
    } else if (succ->is_string() && succ->get_ref<const std::string&>() == "?") {
        nodo.succ = Bersaglio::ignoto;
    } else {
        return false;
    }
    const auto& testo = stato->get_ref<const std::string&>();
    if (testo == "raggiungibile") {
        nodo.stato = StatoNodoTraccia::raggiungibile;
    } else if (testo == "perso") {
        nodo.stato = StatoNodoTraccia::perso;
    } else if (testo == "liberato") {
        nodo.stato = StatoNodoTraccia::liberato;
    } else {
        return false;
    }
    const Json* liberato = membro(record, "liberato");
    if ((liberato != nullptr) != (nodo.stato == StatoNodoTraccia::liberato) ||
        !postoVeloce(traccia, membro(record, "allocato"), nodo.allocato)) {
        return false;
    }
    return liberato == nullptr || postoVeloce(traccia, liberato, nodo.liberato);
}

NodoTraccia leggiNodo(const Traccia& traccia, const Json& record, const std::string& dove) {
    oggetto(record, dove);
    NodoTraccia nodo;
    nodo.id = naturale(campo(record, dove, "id"), dove + "/id", 1);
    nodo.valore = intero(campo(record, dove, "valore"), dove + "/valore");
    nodo.succ = bersaglio(campo(record, dove, "succ"), dove + "/succ", nodo.succId);
    const std::string stato = stringa(campo(record, dove, "stato"), dove + "/stato");
    if (stato == "raggiungibile") {
        nodo.stato = StatoNodoTraccia::raggiungibile;
    } else if (stato == "perso") {
        nodo.stato = StatoNodoTraccia::perso;
    } else if (stato == "liberato") {
        nodo.stato = StatoNodoTraccia::liberato;
    } else {
        rifiuta(dove + "/stato", "\"raggiungibile\", \"perso\" or \"liberato\" expected");
    }
    const std::string doveAllocato = dove + "/allocato";
    const Json& allocato = oggetto(campo(record, dove, "allocato"), doveAllocato);
    posizione(traccia, allocato, doveAllocato, nodo.allocato.file, nodo.allocato.riga);
    const auto liberato = record.find("liberato");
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

// A frame of pila, the globals' pseudo-frame ("::") among them, with the
// nodes its variables name checked against the step's.
template <typename NodoNoto>
CorniceTraccia leggiCornice(const Traccia& traccia, const Json& record, const std::string& dove,
                            const NodoNoto& nodoNoto) {
    CorniceTraccia cornice;
    cornice.funzione = stringa(campo(record, dove, "funzione"), dove + "/funzione");
    posizione(traccia, record, dove, cornice.file, cornice.riga, cornice.funzione == "::");
    const Json& variabili = vettore(campo(record, dove, "variabili"), dove + "/variabili");
    for (std::size_t j = 0; j < variabili.size(); ++j) {
        const std::string doveVar = dove + "/variabili/" + std::to_string(j);
        cornice.variabili.push_back(leggiVariabile(variabili[j], doveVar));
        const VariabileTraccia& variabile = cornice.variabili.back();
        nodoNoto(variabile.punta, variabile.puntaId, doveVar + "/punta");
        if (variabile.rif == Riferimento::succ) {
            nodoNoto(Bersaglio::nodo, variabile.rifSucc, doveVar + "/rif/succ");
        }
        if (variabile.cella == CellaPuntata::succ) {
            nodoNoto(Bersaglio::nodo, variabile.cellaSucc, doveVar + "/cella/succ");
        }
    }
    return cornice;
}

PassoTraccia leggiPasso(const Json& record, const Traccia& traccia, std::size_t atteso) {
    PassoTraccia passo;
    passo.passo = naturale(campo(record, "", "passo"), "/passo", 0);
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
    }
    posizione(traccia, record, "", passo.file, passo.riga);
    passo.funzione = stringa(campo(record, "", "funzione"), "/funzione");
    if (const auto contesto = record.find("contesto"); contesto != record.end()) {
        oggetto(*contesto, "/contesto");
        passo.conContesto = true;
        posizione(traccia, *contesto, "/contesto", passo.contestoFile, passo.contestoRiga);
    }

    const Json& nodi = vettore(campo(record, "", "nodi"), "/nodi");
    std::unordered_set<std::size_t> ids;
    ids.reserve(nodi.size());
    passo.nodi.reserve(nodi.size());
    for (std::size_t i = 0; i < nodi.size(); ++i) {
        NodoTraccia nodo;
        if (!nodoVeloce(traccia, nodi[i], nodo)) {
            nodo = leggiNodo(traccia, nodi[i], "/nodi/" + std::to_string(i));
        }
        if (!ids.insert(nodo.id).second) {
            rifiuta("/nodi/" + std::to_string(i) + "/id",
                    "node " + std::to_string(nodo.id) + " twice");
        }
        passo.nodi.push_back(std::move(nodo));
    }
    const auto nodoNoto = [&](Bersaglio b, std::size_t id, const std::string& dove) {
        if (b == Bersaglio::nodo && ids.count(id) == 0) {
            rifiuta(dove, "node " + std::to_string(id) + " is not in \"nodi\"");
        }
    };
    for (std::size_t i = 0; i < passo.nodi.size(); ++i) {
        const NodoTraccia& nodo = passo.nodi[i];
        if (nodo.succ == Bersaglio::nodo && ids.count(nodo.succId) == 0) {
            nodoNoto(nodo.succ, nodo.succId, "/nodi/" + std::to_string(i) + "/succ");
        }
    }

    const Json& pila = vettore(campo(record, "", "pila"), "/pila");
    for (std::size_t i = 0; i < pila.size(); ++i) {
        const std::string dove = "/pila/" + std::to_string(i);
        oggetto(pila[i], dove);
        if (const auto omesse = pila[i].find("omesse"); omesse != pila[i].end()) {
            if (passo.omesse > 0) {
                rifiuta(dove, "frames left out twice");
            }
            passo.omesse = naturale(*omesse, dove + "/omesse", 1);
            passo.omesseDopo = passo.pila.size();
            continue;
        }
        CorniceTraccia cornice = leggiCornice(traccia, pila[i], dove, nodoNoto);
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
    if (passo.pila.empty()) {
        rifiuta("/pila", "at least the frame of the running function expected");
    }
    if (const auto uscita = record.find("uscita"); uscita != record.end()) {
        passo.uscita = stringa(*uscita, "/uscita");
    }
    if (const auto errori = record.find("errori"); errori != record.end()) {
        passo.errori = stringa(*errori, "/errori");
    }
    return passo;
}

void leggiFine(const Json& record, Traccia& traccia, std::size_t letti) {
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
    const Json& segnale = campo(record, "", "segnale");
    if (!segnale.is_null()) {
        fine.segnale = stringa(segnale, "/segnale");
    }
    if (fine.motivo == MotivoFine::segnale && fine.segnale.empty()) {
        rifiuta("/segnale", "the signal's name expected");
    }
    const Json& file = campo(record, "", "file");
    const Json& riga = campo(record, "", "riga");
    if (file.is_null() != riga.is_null()) {
        rifiuta(file.is_null() ? "/file" : "/riga",
                "\"file\" and \"riga\" are both null or neither");
    }
    fine.conPosizione = !file.is_null();
    if (fine.conPosizione) {
        posizione(traccia, record, "", fine.file, fine.riga);
    }
    fine.passi = naturale(campo(record, "", "passi"), "/passi", 0);
    if (fine.passi != letti) {
        rifiuta("/passi", std::to_string(letti) + " steps were recorded");
    }
    fine.uscita = stringa(campo(record, "", "uscita"), "/uscita");
    fine.errori = stringa(campo(record, "", "errori"), "/errori");
    traccia.conFine = true;
}

}  // namespace

bool leggiTracciaAPassi(std::istream& ingresso, Traccia& traccia,
                        const std::function<void(PassoTraccia& passo)>& ogni, std::string& errore,
                        const std::string& nome) {
    traccia = Traccia{};
    std::size_t letti = 0;
    errore.clear();
    std::string riga;
    std::size_t numero = 0;
    const auto sbaglio = [&](const std::string& testo) {
        errore = nome + ":" + std::to_string(numero) + ": error: " + testo;
        return false;
    };
    while (std::getline(ingresso, riga)) {
        ++numero;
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
        try {
            oggetto(record, "");
            if (numero == 1) {
                if (!record.contains("traccia")) {
                    rifiuta("", "the header expected (\"traccia\", \"programma\", \"sorgenti\")");
                }
                leggiIntestazione(record, traccia);
            } else if (record.contains("passo")) {
                PassoTraccia passo = leggiPasso(record, traccia, letti);
                ++letti;
                ogni(passo);
            } else if (record.contains("fine")) {
                leggiFine(record, traccia, letti);
            } else {
                rifiuta("", "a step (\"passo\") or the last record (\"fine\") expected");
            }
        } catch (const Malformato& m) {
            return sbaglio((m.dove.empty() ? "" : m.dove + ": ") + m.cosa);
        } catch (const Json::exception& e) {
            return sbaglio(e.what());
        }
    }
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

bool leggiTraccia(std::istream& ingresso, Traccia& traccia, std::string& errore,
                  const std::string& nome) {
    std::vector<PassoTraccia> passi;
    const bool letta = leggiTracciaAPassi(
        ingresso, traccia, [&](PassoTraccia& passo) { passi.push_back(std::move(passo)); }, errore,
        nome);
    traccia.passi = std::move(passi);
    return letta;
}

namespace {

// The SAX reading of one record for misuraTraccia: it keeps of a step only
// what misuraPasso measures (the frames' functions and lines, the variables'
// names, values and kinds, the nodes' values), without a document or checks.
class Misuratore : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Misuratore(MisureTraccia& misure) : misure_(misure) {}

    bool null() override {
        if (cima() == Dove::variabile) {
            if (chiave_ == "valore") {
                variabile_.inizializzata = false;
            } else if (chiave_ == "punta") {
                variabile_.punta = Bersaglio::nullo;
            } else if (chiave_ == "rif") {
                variabile_.rif = Riferimento::ignoto;
            } else if (chiave_ == "cella") {
                variabile_.cella = CellaPuntata::nullo;
            }
        }
        return true;
    }
    bool boolean(bool /*valore*/) override { return true; }
    bool number_integer(number_integer_t valore) override {
        numero(valore);
        return true;
    }
    bool number_unsigned(number_unsigned_t valore) override {
        numero(static_cast<std::int64_t>(std::min<std::uint64_t>(valore, INT64_MAX)));
        return true;
    }
    bool number_float(number_float_t /*valore*/, const string_t& /*testo*/) override {
        return true;
    }
    bool string(string_t& testo) override {
        if (cima() == Dove::cornice && chiave_ == "funzione") {
            cornice_.funzione = testo;
        } else if (cima() == Dove::variabile) {
            if (chiave_ == "nome") {
                variabile_.nome = testo;
            } else if (chiave_ == "valore") {
                variabile_.valore = testo;
                variabile_.inizializzata = true;
            } else if (chiave_ == "punta") {
                variabile_.punta = Bersaglio::ignoto;
            } else if (chiave_ == "cella") {
                variabile_.cella = CellaPuntata::ignoto;
            }
        }
        return true;
    }
    bool binary(binary_t& /*byte*/) override { return true; }
    bool start_object(std::size_t /*quanti*/) override {
        const Dove fuori = cima();
        if (dove_.empty()) {
            dove_.push_back(Dove::radice);
            passo_ = PassoTraccia{};
            unPasso_ = false;
        } else if (fuori == Dove::nodi) {
            dove_.push_back(Dove::nodo);
            passo_.nodi.emplace_back();
        } else if (fuori == Dove::pila) {
            dove_.push_back(Dove::cornice);
            cornice_ = CorniceTraccia{};
        } else if (fuori == Dove::variabili) {
            dove_.push_back(Dove::variabile);
            variabile_ = VariabileTraccia{};
        } else {
            if (fuori == Dove::variabile && chiave_ == "rif") {
                variabile_.rif = Riferimento::variabile;
            } else if (fuori == Dove::variabile && chiave_ == "cella") {
                variabile_.cella = CellaPuntata::variabile;
            }
            dove_.push_back(Dove::altro);
        }
        return true;
    }
    bool key(string_t& nome) override {
        chiave_ = nome;
        if (cima() == Dove::radice && nome == "passo") {
            unPasso_ = true;
        }
        return true;
    }
    bool end_object() override {
        const Dove chiuso = cima();
        dove_.pop_back();
        if (chiuso == Dove::variabile) {
            cornice_.variabili.push_back(std::move(variabile_));
        } else if (chiuso == Dove::cornice && !cornice_.funzione.empty()) {
            if (cornice_.funzione == "::") {
                passo_.conGlobali = true;
                passo_.globali = std::move(cornice_);
            } else {
                passo_.pila.push_back(std::move(cornice_));
            }
        } else if (chiuso == Dove::radice && unPasso_) {
            misuraPasso(misure_, passo_);
        }
        return true;
    }
    bool start_array(std::size_t /*quanti*/) override {
        const Dove fuori = cima();
        if (fuori == Dove::radice && chiave_ == "nodi") {
            dove_.push_back(Dove::nodi);
        } else if (fuori == Dove::radice && chiave_ == "pila") {
            dove_.push_back(Dove::pila);
        } else if (fuori == Dove::cornice && chiave_ == "variabili") {
            dove_.push_back(Dove::variabili);
        } else {
            dove_.push_back(Dove::altro);
        }
        return true;
    }
    bool end_array() override {
        dove_.pop_back();
        return true;
    }
    bool parse_error(std::size_t /*posizione*/, const std::string& /*ultimo*/,
                     const nlohmann::detail::exception& /*eccezione*/) override {
        return false;
    }

private:
    enum class Dove { radice, nodi, nodo, pila, cornice, variabili, variabile, altro };

    Dove cima() const { return dove_.empty() ? Dove::altro : dove_.back(); }

    void numero(std::int64_t valore) {
        if (cima() == Dove::nodo && chiave_ == "valore") {
            passo_.nodi.back().valore =
                static_cast<int>(std::clamp<std::int64_t>(valore, INT_MIN, INT_MAX));
        } else if (cima() == Dove::cornice && chiave_ == "riga") {
            cornice_.riga = static_cast<std::size_t>(std::max<std::int64_t>(valore, 0));
        } else if (cima() == Dove::variabile && chiave_ == "punta") {
            variabile_.punta = Bersaglio::nodo;
        }
    }

    MisureTraccia& misure_;
    std::vector<Dove> dove_;
    std::string chiave_;
    bool unPasso_ = false;
    PassoTraccia passo_;
    CorniceTraccia cornice_;
    VariabileTraccia variabile_;
};

}  // namespace

bool misuraTraccia(std::istream& ingresso, MisureTraccia& misure, std::string& errore,
                   const std::string& nome) {
    errore.clear();
    std::string riga;
    std::size_t numero = 0;
    while (std::getline(ingresso, riga)) {
        ++numero;
        Misuratore misuratore(misure);
        if (!nlohmann::json::sax_parse(riga, &misuratore)) {
            errore = nome + ":" + std::to_string(numero) + ": error: not JSON";
            return false;
        }
    }
    return !ingresso.bad();
}
