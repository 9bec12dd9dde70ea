#include "interprete.h"

#include <climits>
#include <sstream>

#include "allocazioni.h"
#include "chiamata.h"
#include "lista.h"
#include "modello.h"
#include "operazioni.h"
#include "supporto.h"

namespace {

// Hands out the input's bytes one at a time, then zeros.
struct Lettore {
    // Borrowed, not owned: the buffer must stay valid for the whole run.
    const std::uint8_t* dati;
    std::size_t dimensione;
    std::size_t letti = 0;

    bool finito() const { return letti >= dimensione; }
    // Past the end it returns 0 without moving letti, so a step whose operands are cut off still
    // completes, with zeros in place of the missing bytes.
    std::uint8_t byte() { return finito() ? 0 : dati[letti++]; }
};

// Values lean towards the extremes and towards a few small numbers, so that
// searches find something and equal values sit side by side.
int leggiValore(Lettore& in) {
    const std::uint8_t b = in.byte();
    switch (b % 8) {
        case 0:
            return INT_MIN;
        case 1:
            return INT_MAX;
        case 2:
            return 0;
        case 3:
        case 4:
        case 5:
            // Gives -3 to 4: for b = 43, 43 % 8 is 3, 43 / 8 is 5, and the value is 5 - 3 = 2.
            return b / 8 % 8 - 3;
        default: {
            // Codes 6 and 7 take four more bytes, most significant first, to reach the whole range
            // of int.
            std::uint32_t u = 0;
            for (int i = 0; i < 4; ++i) {
                u = u << 8 | in.byte();
            }
            // Shifts 0..4294967295 onto INT_MIN..INT_MAX. The sum is done in 64 bits because it
            // would not fit in an int before the shift: u = 2147483648 gives 0.
            return static_cast<int>(static_cast<std::int64_t>(u) + INT_MIN);
        }
    }
}

// Positions lean towards the edges of the list of length n and of int; one
// code in twelve picks any index up to n, the middle of a long list included.
int leggiPosizione(Lettore& in, std::size_t n) {
    const std::uint8_t b = in.byte();
    const long long lunghezza = static_cast<long long>(n);
    if (b % 12 == 11) {
        // Two separate statements fix the order in which the bytes are read; inside one expression
        // it would be unspecified. The modulus is lunghezza + 1, so n itself can come out and an
        // empty list gives 0 rather than a division by zero.
        const unsigned alto = in.byte();
        const unsigned basso = in.byte();
        return static_cast<int>((alto << 8 | basso) % (lunghezza + 1));
    }
    // Eleven entries for codes 0 to 10, since 11 has already returned; a change in their number
    // must be matched in both uses of 12. The fifth entry varies between -1 and -3: b = 28 selects
    // index 4 and gives -1 - 2 = -3.
    const long long scelte[] = {
        INT_MIN, INT_MIN + 1,   INT_MAX,   INT_MAX - 1,   -1 - b / 12 % 3, 0,
        1,       lunghezza - 1, lunghezza, lunghezza + 1, lunghezza + 2,
    };
    // Held as long long so that lunghezza + 2 cannot overflow, then clamped to int.
    const long long pos = scelte[b % 12];
    return static_cast<int>(pos < INT_MIN ? INT_MIN : pos > INT_MAX ? INT_MAX : pos);
}

using operazioni::Id;

const char* nome(Id op) { return operazioni::voce(op).nome.data(); }

// Out of 64 codes: insertions 24, reads 12, removals 12, reversals 8,
// searches 6, alternate removals 1 each. Insertions outweigh removals so
// that lists grow long enough for positions inside them to matter, and the
// halving removals are rare so that they do not keep every list short.
Id leggiOperazione(Lettore& in) {
    const int codice = in.byte() % 64;
    if (codice < 8) return Id::InsTesta;
    if (codice < 16) return Id::InsCoda;
    if (codice < 24) return Id::InsPos;
    if (codice < 28) return Id::EstrTesta;
    if (codice < 32) return Id::EstrCoda;
    if (codice < 36) return Id::EstrPos;
    if (codice < 40) return Id::DelTesta;
    if (codice < 44) return Id::DelCoda;
    if (codice < 48) return Id::DelPos;
    if (codice < 52) return Id::ribaltaIterativo;
    if (codice < 56) return Id::ribaltaRicorsivo;
    if (codice < 62) return Id::esiste;
    if (codice < 63) return Id::eliminaElemPostoDispari;
    return Id::eliminaElemPostoPari;
}

// There is no destructor: eseguiProgramma decides whether lista is freed.
struct Banco {
    NodoLista* lista = nullptr;
    modello::Lista modello;
    long long nodiVivi = 0;  // allocations minus frees seen inside library calls
};

// One step: decodes an operation, applies it to both sides, and describes the
// first disagreement (empty when there is none).
std::string passo(Banco& b, Lettore& in) {
    const Id op = leggiOperazione(in);
    const std::size_t n = b.modello.size();
    std::ostringstream descrizione;
    descrizione << nome(op) << " on a list of " << n;

    // What the operation takes after the list, read in its order: valore,
    // then pos. letto is what it is given as valore, and what it leaves there.
    const operazioni::Voce& voce = operazioni::voce(op);
    const int valore = voce.valore != operazioni::Valore::nessuno ? leggiValore(in) : 0;
    const int pos = voce.pos ? leggiPosizione(in, n) : 0;
    int letto = valore;
    operazioni::Ritorno ritorno;
    const Conteggio c =
        contaDurante([&] { ritorno = operazioni::chiama(op, b.lista, letto, pos); });
    const long long risultato = ritorno.numero;

    // What the model says: valore as it should be left, and what it returns.
    int lettoAtteso = valore;
    long long risultatoAtteso = 0;
    switch (op) {
        case Id::InitLista:  // never chosen: it would lose the nodes
            break;
        case Id::InsTesta:
            modello::insTesta(b.modello, valore);
            break;
        case Id::InsCoda:
            modello::insCoda(b.modello, valore);
            break;
        case Id::InsPos:
            modello::insPos(b.modello, valore, pos);
            break;
        case Id::EstrTesta:
            modello::estrTesta(b.modello, lettoAtteso);
            break;
        case Id::EstrCoda:
            modello::estrCoda(b.modello, lettoAtteso);
            break;
        case Id::EstrPos:
            modello::estrPos(b.modello, lettoAtteso, pos);
            break;
        case Id::DelTesta:
            modello::delTesta(b.modello);
            break;
        case Id::DelCoda:
            modello::delCoda(b.modello);
            break;
        case Id::DelPos:
            modello::delPos(b.modello, pos);
            break;
        case Id::ribaltaIterativo:
            modello::ribalta(b.modello);
            break;
        case Id::ribaltaRicorsivo:
            modello::ribalta(b.modello);
            if (ritorno.riferimento != &b.lista) {
                return descrizione.str() + ": did not return the reference it was given";
            }
            break;
        case Id::esiste:
            // esiste must not write its argument.
            risultatoAtteso = modello::esiste(b.modello, valore);
            break;
        case Id::eliminaElemPostoDispari:
            risultatoAtteso = modello::eliminaElemPostoDispari(b.modello);
            break;
        case Id::eliminaElemPostoPari:
            risultatoAtteso = modello::eliminaElemPostoPari(b.modello);
            break;
    }
    descrizione << " (value " << valore << ", pos " << pos << ")";

    b.nodiVivi += static_cast<long long>(c.allocazioni) - static_cast<long long>(c.liberazioni);
    const std::size_t dopo = b.modello.size();
    const std::size_t allocazioniAttese = dopo > n ? dopo - n : 0;
    const std::size_t liberazioniAttese = n > dopo ? n - dopo : 0;

    std::ostringstream errore;
    if (letto != lettoAtteso) {
        errore << "; read " << letto << ", expected " << lettoAtteso;
    }
    if (risultato != risultatoAtteso) {
        errore << "; returned " << risultato << ", expected " << risultatoAtteso;
    }
    if (c.allocazioni != allocazioniAttese || c.liberazioni != liberazioniAttese) {
        errore << "; allocated " << c.allocazioni << " and freed " << c.liberazioni << ", expected "
               << allocazioniAttese << " and " << liberazioniAttese;
    }
    if (c.byte != c.allocazioni * sizeof(NodoLista)) {
        errore << "; allocated " << c.byte << " bytes for " << c.allocazioni << " nodes";
    }
    if (b.nodiVivi != static_cast<long long>(dopo)) {
        errore << "; " << b.nodiVivi << " live nodes, expected " << dopo;
    }
    if (valoriDi(b.lista) != b.modello) {
        errore << "; the list differs from the model";
    }
    return errore.str().empty() ? std::string() : descrizione.str() + errore.str();
}

}  // namespace

Esito eseguiProgramma(const std::uint8_t* dati, std::size_t dimensione) {
    Esito esito;
    Banco b;
    Lettore in{dati, dimensione};
    // Each step consumes at least its operation byte, so the loop ends; with dimensione 0 it never
    // runs and dati is not read.
    while (!in.finito() && esito.errore.empty()) {
        esito.errore = passo(b, in);
        // The step that failed is counted too, so passi also tells where the run stopped.
        ++esito.passi;
        if (b.modello.size() > esito.lunghezzaMassima) {
            esito.lunghezzaMassima = b.modello.size();
        }
    }
    // A mismatch may have left the list unsound; free it only when it agreed.
    if (esito.errore.empty()) {
        // One free per value left in the model and no allocation: a final list of 4 must give
        // exactly 4 frees.
        const Conteggio c = contaDurante([&] { libera(b.lista); });
        if (c.liberazioni != b.modello.size() || c.allocazioni != 0) {
            esito.errore = "freeing the final list of " + std::to_string(b.modello.size()) +
                           " nodes freed " + std::to_string(c.liberazioni);
        }
    }
    return esito;
}
