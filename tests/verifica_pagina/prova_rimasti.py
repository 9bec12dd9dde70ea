"""The pictures of ListaVerifica's page, Expected and Obtained, both drawn
from nodes by one code, numbered alike (#1 the case's head, #2 the next,
the nodes a call makes after them): Obtained from the nodes a wrong call
really left, a cycle drawn as a cycle, a head left on a freed node as a
dangling arrow to its ghost, a leaked node lost, values copied into new
nodes instead of the nodes relinked, and a node that is not the one
expected at its place marked; Expected from the nodes the contract leaves,
a node it frees a ghost where Obtained would show it. A mistake whose
values look right still draws two different pictures, and one whose nodes
are right (a wrong returned value) draws two identical ones. A call that
crashed has Obtained drawn as the nodes were when it crashed, marked so, at
the line the verdict names: a node read after it was freed, the empty list
a null pointer was read from, a cycle that a recursion walked until the
stack ran out, a node freed twice, a node freed with free() (drawn as it
was at the free(), which is caught), and a stack overflow on a list of
hundreds of nodes. Each learner file of tests/verifica is checked with
--html (no gdb: no trace), and the pictures read as XML.

    prova_rimasti.py LISTAVERIFICA TESTS_VERIFICA WORKDIR
"""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def pictures(html):
    """The text of the first section's pictures of nodes, Expected and
    Obtained, and the legend's texts."""
    svgs = []
    for figure in ("atteso", "ottenuto"):
        # "ottenuto crash" for a call that crashed.
        start = html.index(f'<figure class="{figure}')
        start = html.find('<div class="figura rimasti"', start, html.index("</figure>", start))
        assert start >= 0, f"no picture of nodes in the {figure} figure"
        begin = html.index("<svg", start)
        svgs.append(html[begin:html.index("</svg>", begin) + len("</svg>")])
    legend = html[html.index('class="legenda-rimasti"'):]
    legend = legend[:legend.index("</section>")]
    return svgs, re.findall(r"<span>(.*?)</span>", legend)


def groups(svg, cls):
    """The g elements whose classes include cls."""
    return [g for g in svg.iter(SVG + "g") if cls in g.get("class", "").split()]


def ids(svg, cls):
    return sorted(g.get("data-id") for g in groups(svg, cls))


def links(svg):
    return {(g.get("data-da"), g.get("data-a")) for g in groups(svg, "collegamento")}


def head(svg):
    [pointer] = [g for g in groups(svg, "puntatore") if g.get("data-da") == "lista"]
    return pointer


def shape(svg):
    """What a picture shows of each node and pointer: the nodes with their
    marks and values, the links, where lista points and how."""
    nodes = sorted((g.get("data-id"), g.get("class"), g.get("data-valore"))
                   for g in svg.iter(SVG + "g") if g.get("data-id"))
    pointer = head(svg)
    return nodes, sorted(links(svg)), pointer.get("data-a"), pointer.get("class")


def reached(svg):
    """The ids from lista along the links, up to null or a node met again."""
    succ = dict(links(svg))
    order, at = [], head(svg).get("data-a")
    while at in succ or at in ids(svg, "nodo"):
        if at in order:
            break
        order.append(at)
        at = succ.get(at)
    return order


def expected_insertion(svg):
    # InsTesta on [0]: a new node, #2, then #1, relinked behind it.
    assert reached(svg) == ["2", "1"], reached(svg)
    assert ids(svg, "nuovo") == ["2"]
    assert ids(svg, "perso") == [] and ids(svg, "liberato") == []


def expected_freed(svg):
    # DelCoda or DelPos on [0]: #1 freed, a ghost nothing points to, and
    # lista null.
    assert ids(svg, "nodo") == []
    assert ids(svg, "liberato") == ["1"]
    assert ids(svg, "perso") == []
    pointer = head(svg)
    assert pointer.get("data-a") == "nullo"
    assert "pendente" not in pointer.get("class").split()


def expected_reversal(svg):
    # ribaltaIterativo on [0 0]: the same nodes, #2 then #1.
    assert reached(svg) == ["2", "1"], reached(svg)
    assert links(svg) == {("2", "1")}, links(svg)
    assert ids(svg, "nuovo") == [] and ids(svg, "perso") == []


def expected_kept(svg):
    # eliminaElemPostoDispari on [0] keeps #1; esiste on [1 0] keeps both.
    assert ids(svg, "liberato") == [] and ids(svg, "perso") == []
    assert reached(svg) == ids(svg, "nodo"), (reached(svg), ids(svg, "nodo"))


def cycle(svg):
    # ribaltaIterativo on [0 0]: lista -> #2 -> #1 -> #2 again.
    assert ids(svg, "nodo") == ["1", "2"], ids(svg, "nodo")
    assert head(svg).get("data-a") == "2"
    assert links(svg) == {("2", "1"), ("1", "2")}, links(svg)
    assert "back to the first" in svg.find(SVG + "desc").text
    # The nodes are the expected ones, #2 then #1: none is unexpected.
    assert ids(svg, "inatteso") == [], ids(svg, "inatteso")


def lost_tail(svg):
    # ribaltaIterativo on [0 0] left #1 alone and lost #2.
    assert reached(svg) == ["1"], reached(svg)
    assert ids(svg, "perso") == ["2"]
    assert ids(svg, "inatteso") == ["1"], ids(svg, "inatteso")


def kept_instead(svg):
    # DelPos on [0] at 0 kept #1, which the contract frees.
    assert reached(svg) == ["1"], reached(svg)
    assert ids(svg, "liberato") == []


def dangling(svg):
    # DelCoda on [0] freed #1 and left lista pointing to it.
    assert ids(svg, "nodo") == []
    assert ids(svg, "liberato") == ["1"]
    pointer = head(svg)
    assert "pendente" in pointer.get("class").split(), pointer.get("class")
    assert pointer.get("data-a") == "1"


def leak(svg):
    # DelPos on [0] unlinked #1 without freeing it.
    assert ids(svg, "nodo") == []
    assert ids(svg, "perso") == ["1"]
    assert head(svg).get("data-a") == "nullo"


def copy(svg):
    # InsTesta on [0] made two new nodes and lost #1 instead of linking it.
    assert ids(svg, "nodo") == ["2", "3"], ids(svg, "nodo")
    assert ids(svg, "nuovo") == ["2", "3"]
    assert ids(svg, "perso") == ["1"]
    assert links(svg) == {("2", "3")}, links(svg)
    # #3 is a copy where #1 should follow the new head: marked; #2 is the
    # new head expected.
    assert ids(svg, "inatteso") == ["3"], ids(svg, "inatteso")


def expected_empty(svg):
    # EstrTesta on []: no node, lista null.
    assert ids(svg, "nodo") == [] and ids(svg, "liberato") == []
    assert head(svg).get("data-a") == "nullo"


def expected_append(svg):
    # InsCoda on [0]: #1, then a new node, #2.
    assert reached(svg) == ["1", "2"], reached(svg)
    assert ids(svg, "nuovo") == ["2"]


def expected_kept_long(svg):
    # esiste on a list of hundreds of nodes keeps them all, in order.
    assert ids(svg, "liberato") == [] and ids(svg, "perso") == []
    assert set(reached(svg)) == set(ids(svg, "nodo")), (reached(svg), ids(svg, "nodo"))


def use_after_free(svg):
    # DelTesta on [0] freed #1, then read its succ: lista still on it.
    dangling(svg)


def null_read(svg):
    # EstrTesta on [] read lista->valore: no node, lista null.
    expected_empty(svg)


def overflow_cycle(svg):
    # InsCoda on [0] linked #1 to itself, then recursed along the cycle.
    assert ids(svg, "nodo") == ["1"], ids(svg, "nodo")
    assert head(svg).get("data-a") == "1"
    assert links(svg) == {("1", "1")}, links(svg)
    # The call did not end: no node is compared with the list expected.
    assert ids(svg, "inatteso") == [], ids(svg, "inatteso")


def double_free(svg):
    # DelCoda on [0] freed #1 twice: lista still on it.
    dangling(svg)


def freed_with_free(svg):
    # DelTesta on [0] freed #1 with free() rather than delete: caught at the
    # free(), before the node went, so it is drawn as it was then, the head.
    [node] = groups(svg, "nodo")
    assert node.get("data-id") == "1" and node.get("data-valore") == "0"
    assert ids(svg, "liberato") == []
    assert head(svg).get("data-a") == "1"


def long_overflow(svg, case):
    # esiste on a list of hundreds of nodes: all of them, linked in order,
    # the first few drawn and the others counted, as the trace draws them.
    n = len(case["lista"])
    assert n >= 100, n
    shown = len(groups(svg, "nodo"))
    assert ids(svg, "nodo") == sorted(str(i) for i in range(1, shown + 1))
    assert links(svg) == {(str(i), str(i + 1)) for i in range(1, shown + 1)}, links(svg)
    [others] = groups(svg, "altri")
    assert shown + int(others.get("data-quanti")) == n, (shown, others.get("data-quanti"), n)
    assert head(svg).get("data-a") == "1"


def crash_marked(html, case):
    """A crash's picture says so, at the line of the verdict's reason."""
    reason = case["motivo"]
    assert reason.startswith("it crashed at "), reason
    place = reason[len("it crashed at "):].split(": ")[0]
    when = "when it crashed at " + place
    assert '<figure class="ottenuto crash">' in html
    assert f'crashed: the nodes {when}.</p>' in html, when
    assert f"<title>obtained: the nodes {when}</title>" in html, when


# Each file: the check of its Expected picture, of its Obtained one, whether
# the two are the same picture (None: not compared, for a call that crashed
# and so did not end), and the words its legend holds.
CASES = [
    ("ribalta_ciclo.cpp", expected_reversal, cycle, False, []),
    ("ribalta_perde.cpp", expected_reversal, lost_tail, False, ["lost"]),
    ("delcoda_penzola.cpp", expected_freed, dangling, False, ["dangling pointer", "freed"]),
    ("delpos_perde.cpp", expected_freed, leak, False, ["lost", "freed"]),
    ("delpos_dopo.cpp", expected_freed, kept_instead, False, ["freed"]),
    ("instesta_copia.cpp", expected_insertion, copy, False,
     ["inserted", "lost", "not the one expected"]),
    ("dispari_conta.cpp", expected_kept, expected_kept, True, []),
    ("esiste_ordinata.cpp", expected_kept, expected_kept, True, []),
    ("deltesta_liberato.cpp", expected_freed, use_after_free, None,
     ["dangling pointer", "freed"]),
    ("estrtesta_vuota.cpp", expected_empty, null_read, None, []),
    ("inscoda_ciclo.cpp", expected_append, overflow_cycle, None, ["inserted"]),
    ("delcoda_due_volte.cpp", expected_freed, double_free, None, ["dangling pointer", "freed"]),
    ("deltesta_free.cpp", expected_freed, freed_with_free, None, ["freed"]),
    ("esiste_pila.cpp", expected_kept_long, long_overflow, None, []),
]


def main():
    program, sources, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, LISTA_GDB=os.path.join(work, "no-gdb"))
    failed = 0
    for name, check_expected, check_obtained, same, words in CASES:
        page = os.path.join(work, name.replace(".cpp", ".html"))
        result = page.replace(".html", ".json")
        subprocess.run([program, "--html", page, "--json", result, name], cwd=sources,
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120)
        try:
            with open(page, encoding="utf-8") as f:
                html = f.read()
            with open(result, encoding="utf-8") as f:
                [function] = json.load(f)["funzioni"]
            case = function["controesempio"]
            (expected, obtained), legend = pictures(html)
            expected_svg, obtained_svg = ET.fromstring(expected), ET.fromstring(obtained)
            check_expected(expected_svg)
            if check_obtained is long_overflow:
                check_obtained(obtained_svg, case)
            else:
                check_obtained(obtained_svg)
            if case["tipo"] == "crash":
                crash_marked(html, case)
            # One code draws both: a call that left what the contract says
            # draws the same picture, but for the word that names it.
            if same is not None:
                assert (expected.replace("expected: ", "obtained: ") == obtained) == same, \
                    f"the pictures are {'not ' if same else ''}the same"
                assert (shape(expected_svg) == shape(obtained_svg)) == same, \
                    (shape(expected_svg), shape(obtained_svg))
            # The nodes both pictures draw are numbered alike: the same id
            # holds the same value (but for a node that could not be read).
            values = {g.get("data-id"): g.get("data-valore")
                      for g in expected_svg.iter(SVG + "g") if g.get("data-valore")}
            for g in obtained_svg.iter(SVG + "g"):
                if g.get("data-id") in values and g.get("data-valore") not in (None, "", "?"):
                    assert values[g.get("data-id")] == g.get("data-valore"), g.get("data-id")
            for word in words:
                assert any(word in text for text in legend), (word, legend)
            # The legend lists only the marks the pictures use.
            both = list(expected_svg.iter()) + list(obtained_svg.iter())
            if not any("liberato" in e.get("class", "").split() for e in both):
                assert not any("dangling" in text for text in legend), legend
            if not any(groups(obtained_svg, "inatteso")):
                assert not any("not the one expected" in text for text in legend), legend
        except (AssertionError, OSError, ValueError, KeyError, ET.ParseError) as e:
            failed += 1
            print(f"{name}: {e!r}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
