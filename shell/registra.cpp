// Placeholder until the pictures are drawn: records nothing.
#include "registra.h"

bool registroAttivo(const Registro& registro) {
    return !registro.opzioni.cartellaSvg.empty() || !registro.opzioni.filePagina.empty();
}

bool apriRegistro(Registro& registro, const OpzioniRegistro& opzioni, std::string& /*errore*/) {
    registro.opzioni = opzioni;
    return true;
}

void registraRiga(Registro& /*registro*/, const std::string& /*testo*/) {}

void registraPasso(Registro& /*registro*/, const NodoLista* /*testa*/,
                   const std::vector<NodoLista*>& /*perse*/, std::size_t /*riga*/,
                   const std::string& /*comando*/, const std::string& /*risultato*/,
                   const std::string& /*rigaLista*/) {}

void registraErrore(Registro& /*registro*/, std::size_t /*riga*/, std::size_t /*colonna*/,
                    const std::string& /*messaggio*/) {}

bool chiudiRegistro(Registro& /*registro*/, std::string& /*errore*/) { return true; }
