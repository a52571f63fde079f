#!/usr/bin/env python3
"""A plain reading of an MPS file, apart from lpstage's own, for the tests of
the names and the way back: the rows with their bounds, the columns with
their costs and entries, the objective and its sense, as the file states
them (and as lpstage's reading rules take them: the first of N, G, L, E in a
row's type decides its kind, the first N row is the objective and the other
N rows are dropped, an RHS on the objective is ignored, a range bounds a G
row above and an L row below).

usage: mps_reference.py FILE fixed|free
prints one line per row ("row", name, kind, lower, upper), per column
("col", name, kind, integer, cost) and the objective ("objective", name,
sense); names in hex, so that any bytes pass.
"""
import bz2
import gzip
import math
import sys


def file_text(path):
    """The file's bytes, decompressed when they are gzip or bzip2."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\x1f\x8b"):
        return gzip.decompress(data)
    if data.startswith(b"BZh"):
        return bz2.decompress(data)
    return data


def number(field):
    return float(field.replace(b" ", b"").replace(b"D", b"E").replace(b"d", b"e"))


def fixed_fields(line):
    """code, name1, name2, value1, name3, value2 of a fixed-column record."""
    line = line.ljust(61)
    name = lambda a, b: line[a:b].rstrip(b" ")
    value = lambda a, b: number(line[a:b]) if line[a:b].strip() else 0.0
    return line[0:3], name(4, 12), name(14, 22), value(24, 36), name(39, 47), value(49, 61)


def kind_of(code):
    """The first of N, G, L, E found in the type's two letters."""
    for kind in "NGLE":
        if kind.encode() in code[:2]:
            return kind
    raise ValueError(f"no row kind in {code!r}")


class Reference:
    def __init__(self, path, form):
        self.rows = []          # (name, kind) of the stored rows, in order
        self.objname = None
        self.sense = None       # b"MAX" or b"MIN" from OBJSENSE, if the file has one
        self.columns = []       # (name, kind): kind "column" or "marker"
        self.integer = []       # flags, per column
        self.cost = []          # the file's own cost, per column
        self.entries = []       # (column index, row name, value)
        self.rhs = {}
        self.ranges = {}
        self.read(file_text(path).split(b"\n"), form)

    def read(self, lines, form):
        section = None
        integer = False
        for line in lines:
            line = line.rstrip(b"\r")
            if not line or line.startswith(b"*"):
                continue
            if line[:1] not in (b" ", b"\t"):
                words = line.split()
                section = words[0]
                if section == b"OBJSENSE" and len(words) > 1:
                    self.sense = words[1][:3]
                continue
            if form == "free":
                words = line.split()
            if section == b"OBJSENSE":
                self.sense = line.split()[0][:3]
            elif section == b"ROWS":
                code, name = (b" " + words[0], words[1]) if form == "free" else fixed_fields(line)[:2]
                kind = kind_of(code[1:3])
                if kind != "N":
                    self.rows.append((name, kind))
                elif self.objname is None:
                    self.objname = name
            elif section == b"COLUMNS":
                if form == "free":
                    pairs = [(words[i], words[i + 1]) for i in range(1, len(words) - 1, 2)]
                    column = words[0]
                else:
                    _, column, n2, v2, n3, v3 = fixed_fields(line)
                    pairs = [(n2, v2), (n3, v3)]
                if pairs and pairs[0][0] == b"'MARKER'":
                    marker = pairs[0][1] if form == "free" else n3
                    integer = marker == b"'INTORG'"
                    self.add_column(column, "marker", False)
                    continue
                if not self.columns or self.columns[-1][0] != column or self.columns[-1][1] == "marker":
                    self.add_column(column, "column", integer)
                for row, value in pairs:
                    value = number(value) if form == "free" else value
                    if row == self.objname:
                        self.cost[-1] = value
                    elif row:
                        self.entries.append((len(self.columns) - 1, row, value))
            elif section in (b"RHS", b"RANGES"):
                if form == "free":
                    fields = words[1:] if len(words) % 2 else words
                    pairs = [(fields[i], number(fields[i + 1])) for i in range(0, len(fields), 2)]
                else:
                    _, _, n2, v2, n3, v3 = fixed_fields(line)
                    pairs = [(n2, v2), (n3, v3)]
                target = self.rhs if section == b"RHS" else self.ranges
                for row, value in pairs:
                    if row:
                        target[row] = value

    def maximise(self):
        """OBJSENSE MAX, or a PROFIT objective and no OBJSENSE."""
        return self.sense == b"MAX" if self.sense else self.objname == b"PROFIT"

    def add_column(self, name, kind, integer):
        self.columns.append((name, kind))
        self.integer.append(integer)
        self.cost.append(0.0)

    def row_bounds(self):
        """(lower, upper) of each stored row's activity, as the file bounds it."""
        bounds = []
        for name, kind in self.rows:
            b = self.rhs.get(name, 0.0)
            r = abs(self.ranges[name]) if name in self.ranges else math.inf
            bounds.append({"E": (b, b), "G": (b, b + r), "L": (b - r, b)}[kind])
        return bounds

    def activity(self, x):
        """The rows' values for the columns' values x, from the file's entries."""
        place = {name: i for i, (name, _) in reversed(list(enumerate(self.rows)))}
        values = [0.0] * len(self.rows)
        for column, row, value in self.entries:
            if row in place:
                values[place[row]] += value * x[column]
        return values


def main():
    ref = Reference(sys.argv[1], sys.argv[2])
    for (name, kind), (lower, upper) in zip(ref.rows, ref.row_bounds()):
        print(f"row\t{name.hex()}\t{kind}\t{lower!r}\t{upper!r}")
    for (name, kind), integer, cost in zip(ref.columns, ref.integer, ref.cost):
        print(f"col\t{name.hex()}\t{kind}\t{int(integer)}\t{cost!r}")
    print(f"objective\t{ref.objname.hex()}\t{'max' if ref.maximise() else 'min'}")


if __name__ == "__main__":
    main()
