/*
 * Builds the SVG text of a list node's cells by appending elements to a string the caller owns.
 * Small helpers each add one text, rectangle, line or dot, and the two celleNodo overloads combine
 * them: one for a value cell followed by a link cell, the other for any row of cells. Coordinates
 * are relative to the node's top left corner, so the caller places the node, for instance with a
 * transformed group. No state is kept between calls, and the order of appending is the painting
 * order.
 */
#include "nodo_svg.h"

#include "testo.h"

namespace {

std::string n(std::size_t numero) { return std::to_string(numero); }

}  // namespace

// contenuto goes through perXml, while classe is written as it stands and so must already be valid
// inside an attribute. y is the baseline of the text, not its top.
void testo(std::string& svg, std::string_view classe, std::size_t x, std::size_t y,
           const std::string& contenuto, bool centrato) {
    svg += "<text class=\"";
    svg += classe;
    svg += "\" x=\"" + n(x) + "\" y=\"" + n(y) + "\"";
    if (centrato) {
        svg += " text-anchor=\"middle\"";
    }
    svg += ">" + perXml(contenuto) + "</text>\n";
}

// With no x the text starts at 0, and the negative y puts it above the node: the picture around it
// must leave room there.
void etichettaSopra(std::string& svg, const std::string& contenuto) {
    svg += "<text class=\"etichetta\" y=\"-6\">" + perXml(contenuto) + "</text>\n";
}

void rettangolo(std::string& svg, std::string_view classe, std::size_t x, std::size_t w) {
    svg += "<rect class=\"";
    svg += classe;
    svg += "\"";
    // SVG takes a missing x as 0, so the first cell can omit it.
    if (x != 0) {
        svg += " x=\"" + n(x) + "\"";
    }
    svg += " width=\"" + n(w) + "\" height=\"" + n(altezzaNodo) + "\"/>\n";
}

void linea(std::string& svg, std::string_view classe, std::size_t x1, std::size_t y1,
           std::size_t x2, std::size_t y2) {
    svg += "<line class=\"";
    svg += classe;
    svg += "\" x1=\"" + n(x1) + "\" y1=\"" + n(y1) + "\" x2=\"" + n(x2) + "\" y2=\"" + n(y2) +
           "\"/>\n";
}

void punto(std::string& svg, std::size_t x, std::size_t y) {
    svg += "<circle class=\"punto\" cx=\"" + n(x) + "\" cy=\"" + n(y) + "\" r=\"3\"/>\n";
}

void celleNodo(std::string& svg, std::size_t cellaValore, int valore, const std::string& etichetta,
               const std::string& indice, Succ succ, bool nulloCambiato) {
    etichettaSopra(svg, etichetta);
    rettangolo(svg, "campo", 0, cellaValore);
    rettangolo(svg, "campo-succ", cellaValore, cellaSucc);
    testo(svg, "numero", cellaValore / 2, 23, std::to_string(valore), true);
    const std::size_t fine = cellaValore + cellaSucc;
    // A null link is one diagonal, from the bottom left corner of the link cell to its top right.
    // nulloCambiato matters in this case alone.
    if (succ == Succ::nullo) {
        linea(svg, nulloCambiato ? "nullo cambiato" : "nullo", cellaValore, altezzaNodo, fine, 0);
    } else if (succ == Succ::freccia) {
        punto(svg, cellaValore + cellaSucc / 2, altezzaNodo / 2);
    } else if (succ == Succ::ignoto) {
        testo(svg, "ignoto", cellaValore + cellaSucc / 2, 23, "?", true);
    } else {
        // Any other state gets a cross, inset by 4 on each side.
        linea(svg, "croce", cellaValore + 4, 4, fine - 4, altezzaNodo - 4);
        linea(svg, "croce", cellaValore + 4, altezzaNodo - 4, fine - 4, 4);
    }
    if (!indice.empty()) {
        testo(svg, "indice", cellaValore / 2, altezzaNodo + 14, indice, true);
    }
}

void celleNodo(std::string& svg, const std::vector<CellaNodo>& celle, const std::string& etichetta,
               const std::string& indice) {
    etichettaSopra(svg, etichetta);
    std::size_t x = 0;
    // All rectangles come before any content: SVG paints later elements on top, so no cell's
    // background can cover a neighbour's marks. Widths 40 and 30 put the second cell at x 40.
    for (const CellaNodo& cella : celle) {
        svg += std::string("<rect class=\"") + (cella.collegamento ? "campo-succ" : "campo") + "\"";
        if (x != 0) {
            svg += " x=\"" + n(x) + "\"";
        }
        if (!cella.nome.empty()) {
            svg += " data-campo=\"" + perXml(cella.nome) + "\"";
        }
        svg += " width=\"" + n(cella.larghezza) + "\" height=\"" + n(altezzaNodo) + "\"/>\n";
        x += cella.larghezza;
    }
    x = 0;
    for (const CellaNodo& cella : celle) {
        const std::size_t fine = x + cella.larghezza;
        const std::size_t mezzo = x + cella.larghezza / 2;
        const bool nominata = !cella.nome.empty();
        if (nominata) {
            testo(svg, "nome-campo", mezzo, 10, cella.nome, true);
        }
        // A named cell has its name at the top, so its text moves down from 23 to 29.
        const std::size_t y = nominata ? 29 : 23;
        if (!cella.collegamento) {
            testo(svg, "numero", mezzo, y, cella.testo, true);
        } else if (cella.succ == Succ::nullo) {
            linea(svg, cella.cambiato ? "nullo cambiato" : "nullo", x, altezzaNodo, fine, 0);
        } else if (cella.succ == Succ::freccia) {
            punto(svg, mezzo, altezzaNodo / 2);
        } else if (cella.succ == Succ::ignoto) {
            testo(svg, "ignoto", mezzo, y, "?", true);
        } else {
            linea(svg, "croce", x + 4, 4, fine - 4, altezzaNodo - 4);
            linea(svg, "croce", x + 4, altezzaNodo - 4, fine - 4, 4);
        }
        x = fine;
    }
    // The index is centred under the first cell, not the whole node; front() needs a non-empty
    // celle.
    if (!indice.empty() && !celle.empty()) {
        testo(svg, "indice", celle.front().larghezza / 2, altezzaNodo + 14, indice, true);
    }
}
