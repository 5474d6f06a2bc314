#!/usr/bin/env python3
"""Fails when two .cpp files of one folder define the same name at namespace scope inside an
anonymous namespace.

The batched (unity) build compiles a folder's files eight at a time as one translation unit, so
two such helpers compile today only while the batches happen to keep their files apart; adding a
file or changing the batch size would then break a file nobody touched. A helper shared by files
of one folder belongs in a header of that folder.

    CheckBatchNames.py <root> <folder>...     (folders relative to root, searched recursively)

Prints each clash as "<folder>: <name> in <file>, <file>" and exits 1 when there is one.
"""

import re
import sys
from collections import defaultdict
from pathlib import Path

_WORD = re.compile(r"[A-Za-z_]\w*")
_KEYWORDS = {
    "static_assert", "using", "namespace", "extern", "template", "friend", "operator",
}
_TYPE_HEAD = re.compile(r"^(struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[.*?\]\]\s*)?(\w+)?")


def strip_code(text):
    """The text with comments, string and character literals and preprocessor lines blanked
    (newlines kept), so that braces and names in them are not read as code."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        line_start = c == "\n"
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 40])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            end = text.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            # A digit separator (1'000) is not a literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                    and re.match(r"\d", text[i - 1]):
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def skip_block(code, i, open_char, close_char):
    """The index just past the bracket that closes the one at code[i]."""
    depth = 0
    while i < len(code):
        if code[i] == open_char:
            depth += 1
        elif code[i] == close_char:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def head_name(head):
    """The name a declaration head ("static int count", "const QString kName") declares."""
    head = re.sub(r"\[\[.*?\]\]", " ", head)
    head = re.sub(r"\[[^\]]*\]\s*$", "", head.strip())
    words = _WORD.findall(head)
    return words[-1] if words else None


def strip_template(stmt):
    stmt = stmt.lstrip()
    while stmt.startswith("template"):
        rest = stmt[len("template"):].lstrip()
        if not rest.startswith("<"):
            break
        depth = 0
        for k, ch in enumerate(rest):
            depth += ch == "<"
            depth -= ch == ">"
            if depth == 0:
                stmt = rest[k + 1:].lstrip()
                break
        else:
            return ""
    return stmt


def statement_names(stmt, body):
    """The names one namespace-scope statement defines; body is the text of its braces, if any."""
    stmt = strip_template(re.sub(r"\[\[.*?\]\]", " ", stmt)).strip()
    first = _WORD.match(stmt)
    if not stmt or not first or first.group(0) in _KEYWORDS and first.group(0) != "using":
        return []
    if re.search(r"\boperator\b", stmt):
        return []
    if first.group(0) == "using":
        # The same alias declared twice in one unit is allowed: an alias clashes only with an
        # alias of that name for another type, so its target is part of what is compared.
        alias = re.match(r"using\s+(\w+)\s*=\s*(.*)$", stmt, re.S)
        return [alias.group(1) + " = " + " ".join(alias.group(2).split())] if alias else []
    if first.group(0) == "typedef":
        name = head_name(stmt)
        return [name] if name else []
    if first.group(0) in ("static", "inline", "constexpr", "const", "constinit", "thread_local"):
        # Qualifiers before a type that a definition may carry.
        pass
    typed = _TYPE_HEAD.match(stmt)
    if typed and "(" not in stmt.split("{")[0] and "=" not in stmt.split("{")[0]:
        names = []
        if typed.group(2) and body is not None:
            names.append(typed.group(2))
        if typed.group(1) == "enum" and body is not None:
            # An unscoped enumeration's enumerators are names of the namespace too.
            for item in body.split(","):
                word = _WORD.match(item.strip())
                if word:
                    names.append(word.group(0))
        trailing = stmt.split("}")[-1] if body is not None else ""
        names.extend(_WORD.findall(trailing))
        return names
    # A variable or a function: the name before the first "=", "{" or "(" outside angle brackets.
    angle = 0
    for k, ch in enumerate(stmt):
        if ch == "<":
            angle += 1
        elif ch == ">" and angle:
            angle -= 1
        elif angle == 0 and ch in "=({;":
            name = head_name(stmt[:k])
            return [name] if name else []
    name = head_name(stmt)
    return [name] if name else []


def scan_scope(code, i, anonymous, names):
    """Reads the statements of one namespace body from code[i] to its closing brace, adding the
    names defined inside an anonymous namespace to names; returns the index past the brace."""
    start = i
    n = len(code)
    while i < n:
        c = code[i]
        if c == "}":
            return i + 1
        if c == ";":
            stmt = code[start:i]
            if anonymous:
                names.update(statement_names(stmt, None))
            i += 1
            start = i
            continue
        if c == "(":
            stmt = code[start:i].strip()
            i = skip_block(code, i, "(", ")")
            # A macro call at namespace scope (TEST(...), Q_DECLARE_METATYPE(...)) ends without a
            # semicolon; it defines nothing this check looks at.
            if re.fullmatch(r"[A-Z][A-Z0-9_]*", stmt):
                rest = code[i:].lstrip()
                if rest.startswith("{"):
                    i = skip_block(code, code.index("{", i), "{", "}")
                elif not rest.startswith(";"):
                    start = i
                    continue
                start = i
            continue
        if c == "{":
            stmt = code[start:i]
            namespace = re.fullmatch(r"\s*(inline\s+)?namespace\s*([\w:]*)\s*", stmt)
            if namespace:
                i = scan_scope(code, i + 1, anonymous or not namespace.group(2), names)
                start = i
                continue
            if re.fullmatch(r'\s*extern\s*""\s*', stmt):
                i = scan_scope(code, i + 1, anonymous, names)
                start = i
                continue
            end = skip_block(code, i, "{", "}")
            body = code[i + 1:end - 1]
            head = strip_template(stmt).strip()
            continues = bool(_TYPE_HEAD.match(head)) or "=" in head.split("(")[0] or \
                re.search(r"[\w>\]]\s*$", head) and "(" not in head
            if continues:
                # A type's definition, or a variable's braced initialiser: the statement ends at
                # the semicolon.
                semicolon = code.find(";", end)
                semicolon = n if semicolon < 0 else semicolon
                if anonymous:
                    names.update(statement_names(code[start:i] + "{}" + code[end:semicolon], body))
                i = semicolon + 1
            else:
                if anonymous:
                    names.update(statement_names(stmt, body))
                i = end
            start = i
            continue
        i += 1
    return i


def anonymous_names(text):
    names = set()
    code = strip_code(text)
    i = 0
    while i < len(code):
        i = scan_scope(code, i, False, names)
    return names


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(argv[1])
    by_folder = defaultdict(lambda: defaultdict(list))
    for folder in argv[2:]:
        for path in sorted((root / folder).rglob("*.cpp")):
            for name in anonymous_names(path.read_text(encoding="utf-8", errors="replace")):
                by_folder[path.parent][name].append(path.name)
    clashes = []
    for folder in sorted(by_folder):
        defined = defaultdict(set)
        forms = defaultdict(set)
        for name, files in by_folder[folder].items():
            base = name.split(" = ")[0]
            defined[base].update(files)
            forms[base].add(name)
        for name, files in sorted(defined.items()):
            if len(files) > 1 and not (len(forms[name]) == 1 and " = " in next(iter(forms[name]))):
                files = sorted(files)
                clashes.append(f"{folder.relative_to(root)}: {name} in {', '.join(files)}")
    if clashes:
        print("Two files of one folder define the same name in an anonymous namespace; the batched "
              "build puts them into one unit sooner or later. Give the helper one home (a header of "
              "the folder) or distinct names:", file=sys.stderr)
        for clash in clashes:
            print("  " + clash, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
