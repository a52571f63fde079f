#!/usr/bin/env python3
"""Rewrites a fixed-format MPS file (plain or gzipped) in free format, for the
tests of the free-format reading. The free file means what the fixed one
means to lpstage's fixed reading, so both must give the same MAT-file.

usage: free_format.py IN OUT [--names keep|long] [--length L] [--seed S]
                      [--separators blank|mixed] [--sets keep|drop|alternate]
                      [--one-entry] [--wide-numbers] [--crlf]

--names keep   each name as the file has it, less its padding (the trailing
               blanks of its fixed field); a blank inside a name, which free
               format cannot hold, becomes "_" (the names so changed are
               printed on stderr; a clash with another name stops)
--names long   every name replaced by one of --length characters (40), all
               alike but for their last digits, handed out in a shuffled
               order so that the sorted names are in another order than the
               file's; an objective named PROFIT keeps its name, which means
               something
--separators   one blank between fields, or a mix of TABs and runs of blanks,
               some lines ending in blanks, past ROWS some beginning with a
               TAB and some lines of blanks and TABs only
--sets         the set names of RHS, RANGES and BOUNDS as in the file, none,
               or on every second record (the fixed reading ignores them)
--one-entry    every second record of two entries is written as two records
--wide-numbers a number shorter than 20 characters gets leading zeros
--crlf         CR LF line ends
OUT ending in .gz is written gzipped.

Keyword lines (the NAME line too), comment lines and the lines of sections the
fixed reading does not know are copied as they stand. A data record is read as
the fixed reading reads it: code in columns 1-3, names in 5-12, 15-22 and
40-47, numbers in 25-36 and 50-61. A record the fixed reading takes no entry
from is left out, except that a record which starts a column still starts it.
"""
import argparse
import gzip
import random
import sys

KEYWORDS = (b"NAME", b"ROWS", b"COLUMNS", b"RHS", b"RANGES", b"BOUNDS", b"ENDATA", b"OBJSENSE")
MARKER_WORDS = (b"'MARKER'", b"'INTORG'", b"'INTEND'")
SEPARATORS = (b"\t", b"  ", b" \t", b"\t\t ", b"   ")
ENDINGS = (b"", b"", b" ", b"", b"\t ")


class CannotWrite(Exception):
    pass


def lines_of(path):
    """The file's lines without their line ends (LF or CR LF)."""
    with open(path, "rb") as raw:
        packed = raw.read(2) == b"\x1f\x8b"
    with (gzip.open(path, "rb") if packed else open(path, "rb")) as f:
        for line in f:
            line = line.rstrip(b"\n")
            yield line[:-1] if line.endswith(b"\r") else line


def keyword(line):
    return next((word for word in KEYWORDS if line.startswith(word)), None)


def records(path):
    """(section, line, fields) for every line; fields are the fixed fields of
    a data record (code, name1, name2, value1, name3, value2), else None."""
    section = None
    for line in lines_of(path):
        if line[:1] not in (b" ", b""):
            if line[:1] != b"*":
                section = keyword(line)
            yield section, line, None
            continue
        if section not in (b"ROWS", b"COLUMNS", b"RHS", b"RANGES", b"BOUNDS"):
            yield section, line, None
            continue
        text = line[:61].ljust(61)
        yield section, line, (text[0:3], text[4:12], text[14:22], text[24:36], text[39:47], text[49:61])


def name(field):
    """A fixed name field less its padding; None when blank."""
    return field.rstrip(b" ") or None


def number(field, wide):
    text = field.replace(b" ", b"") or b"0"
    if wide and len(text) < 20:
        sign = text[:1] if text[:1] in (b"+", b"-") else b""
        text = sign + b"0" * (20 - len(text)) + text[len(sign):]
    return text


def names_in(fields, section):
    code, name1, name2, _, name3, _ = fields
    if section == b"COLUMNS" and name(name2) == b"'MARKER'":
        return [name(name1)]
    return [n for n in (name(name1), name(name2), name(name3)) if n]


def name_map(path, how, length, seed):
    """Old name -> name written, for every name of the file's data records."""
    seen = {}
    for section, _, fields in records(path):
        if fields:
            for n in names_in(fields, section):
                seen.setdefault(n, len(seen))
    if how == "keep":
        mapped = {n: n.replace(b" ", b"_") for n in seen}
        changed = [n for n in seen if b" " in n]
        clashes = [n for n in changed if mapped[n] in seen]
        if clashes:
            raise CannotWrite(f"{path}: the name {clashes[0]!r} with a blank clashes with another once mapped")
        if len(set(mapped.values())) != len(mapped):
            raise CannotWrite(f"{path}: two names with blanks map to one")
        if changed:
            print(f"{path}: {len(changed)} names with a blank inside written with '_' (as {changed[0]!r})",
                  file=sys.stderr)
        return mapped
    order = list(range(len(seen)))
    random.Random(seed).shuffle(order)
    digits = max(6, len(str(len(seen))))
    stem = (b"long-name-" * (length // 10 + 1))[:length - digits]
    mapped = {n: stem + b"%0*d" % (digits, order[k]) for n, k in seen.items()}
    mapped[b"PROFIT"] = b"PROFIT"
    return mapped


def free_records(path, names, a):
    """The free-format lines of the file, as lists of fields (data records)
    or as the line itself (bytes)."""
    objective = None
    column = None      # the current column, as the fixed reading follows it
    started = False
    count = 0          # data records written: alternates the options
    for section, line, fields in records(path):
        if fields is None:
            yield line
            continue
        code, name1, name2, value1, name3, value2 = fields
        kind = code[1:3].strip()
        if section == b"ROWS":
            if not name(name1) or not kind:
                raise CannotWrite(f"{path}: a ROWS record without a name or kind: {line!r}")
            if objective is None and b"N" in code[1:3]:
                objective = names[name(name1)]
            count += 1
            yield [kind, names[name(name1)]]
            continue
        if section == b"BOUNDS":
            if not kind or not name(name2):
                continue  # nothing the reading could take from it
            head = [kind] + set_name(name1, names, a.sets, count) + [names[name(name2)]]
            count += 1
            if kind in (b"UP", b"LO", b"FX"):
                yield head + [number(value1, a.wide_numbers)]
            elif kind == b"FR" or not value1.strip():
                yield head
            else:
                yield head + [number(value1, a.wide_numbers)]
            continue
        if section == b"COLUMNS" and name(name2) == b"'MARKER'":
            started, column = True, name1
            count += 1
            yield [names[name(name1)], b"'MARKER'", name(name3) or b""]
            continue
        entries = [(names[name(n)], number(v, a.wide_numbers))
                   for n, v in ((name2, value1), (name3, value2)) if name(n)]
        if section == b"COLUMNS":
            if not name(name1):
                raise CannotWrite(f"{path}: a COLUMNS record without a column name: {line!r}")
            starts = not started or name1 != column
            started, column = True, name1
            if not entries and starts:
                if objective is None:
                    raise CannotWrite(f"{path}: a column without entries in a file without an objective")
                entries = [(objective, b"0")]  # the cost a new column has anyway
            head = [names[name(name1)]]
        else:
            head = set_name(name1, names, a.sets, count)
        if not entries:
            continue
        if len(entries) == 2 and a.one_entry and count % 2:
            count += 1
            yield head + list(entries[0])
            yield head + list(entries[1])
        else:
            count += 1
            yield head + [field for entry in entries for field in entry]


def set_name(field, names, how, count):
    if not name(field) or how == "drop" or (how == "alternate" and count % 2):
        return []
    return [names[name(field)]]


def write(records, out, a):
    """One line for each item: a line as it stands, or a record's fields.
    Mixed separators vary by line; past ROWS, where the reading knows the
    file is free-format, some records begin with a TAB and some are followed
    by a line of blanks and TABs only."""
    end = b"\r\n" if a.crlf else b"\n"
    mixed = a.separators == "mixed"
    section = None
    for k, item in enumerate(records):
        if isinstance(item, bytes):
            if item[:1] not in (b" ", b"*", b""):
                section = keyword(item)
            out.write(item + end)
            continue
        if not mixed:
            out.write(b" " + b" ".join(item) + end)
            continue
        past_rows = section not in (None, b"ROWS")
        text = b"\t" if past_rows and k % 5 == 0 else b" " + SEPARATORS[k % 2 * 2]
        for i, field in enumerate(item):
            text += (SEPARATORS[(k + i) % len(SEPARATORS)] if i else b"") + field
        out.write(text + ENDINGS[k % len(ENDINGS)] + end)
        if past_rows and k % 9 == 0:
            out.write(b" \t " + end)


def options(argv=None):
    p = argparse.ArgumentParser(description="Rewrites fixed-format MPS in free format.")
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--names", choices=["keep", "long"], default="keep")
    p.add_argument("--length", type=int, default=40)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--separators", choices=["blank", "mixed"], default="blank")
    p.add_argument("--sets", choices=["keep", "drop", "alternate"], default="keep")
    p.add_argument("--one-entry", action="store_true")
    p.add_argument("--wide-numbers", action="store_true")
    p.add_argument("--crlf", action="store_true")
    return p.parse_args(argv)


def convert(a):
    """Writes a.output from a.input; answers the name map (old -> new)."""
    names = name_map(a.input, a.names, a.length, a.seed)
    opener = gzip.open if str(a.output).endswith(".gz") else open
    with opener(a.output, "wb") as out:
        write(free_records(a.input, names, a), out, a)
    return names


def main():
    try:
        convert(options())
    except CannotWrite as why:
        sys.exit(f"free_format.py: {why}")


if __name__ == "__main__":
    main()
