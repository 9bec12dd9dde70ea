"""The obtained pictures of ListaVerifica's page, drawn from the nodes a
wrong call really left: a cycle drawn as a cycle, a head left on a freed
node as a dangling arrow to its ghost, a leaked node lost, values copied
into new nodes instead of the nodes relinked, and a node that is not the
one expected at its place marked. A call that crashed is drawn as the
nodes were when it crashed, marked so, at the line the verdict names: a
node read after it was freed, the empty list a null pointer was read from,
a cycle that a recursion walked until the stack ran out, a node freed
twice, a node freed with free() whose memory cannot be read, and a stack
overflow on a list of hundreds of nodes. Each learner file of
tests/verifica is checked with --html (no gdb: no trace), and the picture
read as XML.

    prova_rimasti.py LISTAVERIFICA TESTS_VERIFICA WORKDIR
"""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def picture(html):
    """The SVG of the first picture of the nodes left, and the legend's texts."""
    start = html.find('<div class="figura rimasti"')
    assert start >= 0, "no picture of the nodes left"
    begin = html.index("<svg", start)
    end = html.index("</svg>", begin) + len("</svg>")
    legend = html[html.index('class="legenda-rimasti"'):]
    legend = legend[:legend.index("</section>")]
    return ET.fromstring(html[begin:end]), re.findall(r"<span>(.*?)</span>", legend)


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


def cycle(svg):
    # ribaltaIterativo on [0 0]: lista -> #2 -> #1 -> #2 again.
    assert ids(svg, "nodo") == ["1", "2"], ids(svg, "nodo")
    assert head(svg).get("data-a") == "2"
    assert links(svg) == {("2", "1"), ("1", "2")}, links(svg)
    assert "back to the first" in svg.find(SVG + "desc").text
    # The nodes are the expected ones, #2 then #1: none is unexpected.
    assert ids(svg, "inatteso") == [], ids(svg, "inatteso")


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


def use_after_free(svg):
    # DelTesta on [0] freed #1, then read its succ: lista still on it.
    dangling(svg)


def null_read(svg):
    # EstrTesta on [] read lista->valore: no node, lista null.
    assert ids(svg, "nodo") == [] and ids(svg, "liberato") == []
    assert head(svg).get("data-a") == "nullo"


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


def unreadable(svg):
    # DelTesta on [0] freed #1 with free(): neither its value nor its link
    # is known, and none is made up.
    [node] = groups(svg, "nodo")
    assert node.get("data-id") == "1" and node.get("data-valore") == "?"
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


CASES = [
    ("ribalta_ciclo.cpp", cycle, []),
    ("delcoda_penzola.cpp", dangling, ["dangling pointer", "freed"]),
    ("delpos_perde.cpp", leak, ["lost"]),
    ("instesta_copia.cpp", copy, ["inserted", "lost", "not the one expected"]),
    ("deltesta_liberato.cpp", use_after_free, ["dangling pointer", "freed"]),
    ("estrtesta_vuota.cpp", null_read, []),
    ("inscoda_ciclo.cpp", overflow_cycle, []),
    ("delcoda_due_volte.cpp", double_free, ["dangling pointer", "freed"]),
    ("deltesta_free.cpp", unreadable, []),
    ("esiste_pila.cpp", long_overflow, []),
]


def crash_marked(html, case):
    """A crash's picture says so, at the line of the verdict's reason."""
    reason = case["motivo"]
    assert reason.startswith("it crashed at "), reason
    place = reason[len("it crashed at "):].split(": ")[0]
    when = "when it crashed at " + place
    assert '<figure class="ottenuto crash">' in html
    assert f'crashed: the nodes {when}.</p>' in html, when
    assert f"<title>obtained: the nodes {when}</title>" in html, when


def main():
    program, sources, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, LISTA_GDB=os.path.join(work, "no-gdb"))
    failed = 0
    for name, check, words in CASES:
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
            svg, legend = picture(html)
            if case["tipo"] == "crash":
                crash_marked(html, case)
            if check is long_overflow:
                check(svg, case)
            else:
                check(svg)
            for word in words:
                assert any(word in text for text in legend), (word, legend)
            # The legend lists only the marks the pictures use.
            if not any(groups(svg, "liberato")):
                assert not any("dangling" in text for text in legend), legend
            if not any(groups(svg, "inatteso")):
                assert not any("not the one expected" in text for text in legend), legend
        except (AssertionError, OSError, ValueError, KeyError, ET.ParseError) as e:
            failed += 1
            print(f"{name}: {e!r}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
