// The pieces that every picture of the list is drawn with, the shell's steps
// and a trace's alike: text, boxes, lines and dots in SVG, and the two cells
// of a node, so that a node looks the same wherever it is drawn. Every text
// goes through perXml.
#ifndef LISTA_FIGURE_NODO_SVG_H
#define LISTA_FIGURE_NODO_SVG_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t altezzaNodo = 36;  // a node's box, and any box in a slot
constexpr std::size_t cellaSucc = 32;    // the width of a node's succ cell

void testo(std::string& svg, std::string_view classe, std::size_t x, std::size_t y,
           const std::string& contenuto, bool centrato = false);

// The label above a box, at the origin of its g.
void etichettaSopra(std::string& svg, const std::string& contenuto);

// A box of a node's height, at the top of its g.
void rettangolo(std::string& svg, std::string_view classe, std::size_t x, std::size_t w);

void linea(std::string& svg, std::string_view classe, std::size_t x1, std::size_t y1,
           std::size_t x2, std::size_t y2);

void punto(std::string& svg, std::size_t x, std::size_t y);

// What a succ cell shows: the dot an arrow leaves from, the null mark, the
// cross of a freed node, whose succ means nothing any more, or "?" for an
// address that is no node's.
enum class Succ { freccia, nullo, croce, ignoto };

// The two cells of a node, at the origin of its g, with its identity label
// above and, for a linked node, its index below.
void celleNodo(std::string& svg, std::size_t cellaValore, int valore, const std::string& etichetta,
               const std::string& indice, Succ succ, bool nulloCambiato);

// One cell of a node of any type: a value member's, or a link's.
struct CellaNodo {
    std::size_t larghezza = 0;
    bool collegamento = false;
    std::string testo;        // a value's text, whole
    Succ succ = Succ::nullo;  // a link's mark
    bool cambiato = false;    // a link the step set
    std::string nome;         // the member's name, written small at the top when not empty
};

// The cells of a node of any type, left to right, at the origin of its g,
// with its identity label above and its index below the first cell. The
// value cells are of class campo, the links' of class campo-succ, each with
// data-campo when named.
void celleNodo(std::string& svg, const std::vector<CellaNodo>& celle, const std::string& etichetta,
               const std::string& indice);

#endif
