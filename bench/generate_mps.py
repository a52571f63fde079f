#!/usr/bin/env python3
"""Writes a large valid fixed-column MPS file for the benchmark, the same for
the same options.

A third each of E, L and G rows (shuffled), two entries per COLUMNS line,
costs on most columns, RHS on every row, RANGES on some G and L rows, and
BOUNDS (LO, UP, FX and optionally FR). The sizes count as lpstage stores the
model: --capacity gives 59,999 rows, 120,000 columns and 1,800,000 entries
once every G and L row has its slack column and entry; --half gives half.

With --repeats K the file is instead one column that names each of R E rows
K times, every round in a shuffled order: the shape of a model generator that
does not combine repeated coefficients (--rows 1 --repeats 1800000, or
--rows 59999 --repeats 3, fill the entry capacity).

With --shape nw04 the file has the shape of that airline crew-scheduling
problem: 36 E rows, 87,482 columns with a cost and about seven entries of 1.0
each (636,666 in all), every RHS 1 and every column bounded above by 1. With so
few rows and so many columns, the column index dominates the reading.

usage: generate_mps.py (--capacity | --half | --rows R --columns C --entries E)
                       [--ranges K] [--bounds K] [--free K] [--seed S] OUT
       generate_mps.py --rows R --repeats K [--seed S] OUT
       generate_mps.py --shape nw04 [--seed S] OUT
"""
import argparse
import random

PRESETS = {"capacity": (59_999, 120_000, 1_800_000), "half": (30_000, 60_000, 900_000)}
SHAPES = {"nw04": (36, 87_482, 636_666)}


def number(value):
    return f"{value:12.4f}".rstrip("0").rstrip(".").rjust(12)


def head(f, name, rows):
    """NAME, ROWS with the objective and one E row for each name, COLUMNS."""
    f.write(f"NAME          {name}\nROWS\n N  COST\n")
    f.write("".join(f" E  {n}\n" for n in rows))
    f.write("COLUMNS\n")


def column_lines(column, cells):
    """The records of one column: its (row, value) cells two to a line."""
    lines = []
    for k in range(0, len(cells), 2):
        text = f"    {column:<8}  {cells[k][0]:<8}  {cells[k][1]}"
        if k + 1 < len(cells):
            text += f"   {cells[k + 1][0]:<8}  {cells[k + 1][1]}"
        lines.append(text + "\n")
    return lines


def repeated_rows(out, rows, repeats, rng):
    names = [f"R{i:07d}" for i in range(rows)]
    with open(out, "w") as f:
        head(f, "REPEATED", names)
        cells = []
        for _ in range(repeats):
            rng.shuffle(names)
            cells += [(n, number(rng.randint(-999, 999) / 8 or 1)) for n in names]
        f.write("".join(column_lines("X", cells)))
        f.write("RHS\n")
        f.write("".join(f"    RHS       {n}  {number(rng.randint(0, 500))}\n" for n in sorted(names)))
        f.write("ENDATA\n")


def set_partitioning(out, rows, columns, entries, rng):
    """E rows with RHS 1; columns of 1.0 entries, each with a cost and an upper bound of 1."""
    names = [f"R{i:07d}" for i in range(rows)]
    per, extra = divmod(entries, columns)
    longer = set(rng.sample(range(columns), extra))
    with open(out, "w") as f:
        head(f, "SETPART", names)
        lines = []
        for j in range(columns):
            count = per + (j in longer)
            cells = [("COST", number(rng.randint(1, 999)))]
            cells += [(names[r], number(1)) for r in sorted(rng.sample(range(rows), count))]
            lines += column_lines(f"C{j:07d}", cells)
        f.write("".join(lines))
        f.write("RHS\n")
        f.write("".join(f"    RHS       {n}  {number(1)}\n" for n in names))
        f.write("BOUNDS\n")
        f.write("".join(f" UP BND       C{j:07d}  {number(1)}\n" for j in range(columns)))
        f.write("ENDATA\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--capacity", action="store_true")
    p.add_argument("--half", action="store_true")
    p.add_argument("--rows", type=int, default=1000)
    p.add_argument("--columns", type=int, default=3000, help="all columns, slacks included")
    p.add_argument("--entries", type=int, default=20000, help="all entries, slacks included")
    p.add_argument("--ranges", type=int, default=None)
    p.add_argument("--bounds", type=int, default=None)
    p.add_argument("--free", type=int, default=0)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--repeats", type=int, default=0)
    p.add_argument("--shape", choices=sorted(SHAPES))
    a = p.parse_args()
    if a.shape:
        return set_partitioning(a.out, *SHAPES[a.shape], random.Random(a.seed))
    if a.repeats:
        return repeated_rows(a.out, a.rows, a.repeats, random.Random(a.seed))
    if a.capacity or a.half:
        a.rows, a.columns, a.entries = PRESETS["capacity" if a.capacity else "half"]
    rng = random.Random(a.seed)
    kinds = ["E", "L", "G"] * (a.rows // 3) + ["E", "L", "G"][: a.rows % 3]
    rng.shuffle(kinds)
    inequalities = [i for i, k in enumerate(kinds) if k != "E"]
    structural = a.columns - len(inequalities)
    entries = a.entries - len(inequalities)
    ranges = a.ranges if a.ranges is not None else len(inequalities) // 40
    bounds = a.bounds if a.bounds is not None else structural // 8
    names = [f"R{i:07d}" for i in range(a.rows)]

    with open(a.out, "w") as f:
        f.write("NAME          GENERATED\nROWS\n N  COST\n")
        f.write("".join(f" {k}  {n}\n" for k, n in zip(kinds, names)))
        f.write("COLUMNS\n")
        per, extra = divmod(entries, structural)
        lines = []
        for j in range(structural):
            count = per + (1 if j < extra else 0)
            rows = sorted(rng.sample(range(a.rows), count)) if count <= a.rows else []
            cells = [("COST", number(rng.randint(1, 99)))] if j % 5 else []
            cells += [(names[r], number(rng.randint(-999, 999) / 8 or 1)) for r in rows]
            column = f"C{j:07d}"
            for k in range(0, len(cells), 2):
                first, second = cells[k], cells[k + 1] if k + 1 < len(cells) else None
                text = f"    {column}  {first[0]:<8}  {first[1]}"
                if second:
                    text += f"   {second[0]:<8}  {second[1]}"
                lines.append(text + "\n")
            if len(lines) > 50_000:
                f.write("".join(lines))
                lines = []
        f.write("".join(lines))
        f.write("RHS\n")
        f.write("".join(f"    RHS       {n}  {number(rng.randint(0, 500))}\n" for n in names))
        f.write("RANGES\n")
        f.write("".join(f"    RNG       {names[i]}  {number(rng.randint(1, 50))}\n"
                        for i in rng.sample(inequalities, ranges)))
        f.write("BOUNDS\n")
        for j in rng.sample(range(structural), bounds + a.free)[:bounds]:
            kind = ("LO", "UP", "FX")[j % 3]
            f.write(f" {kind} BND       C{j:07d}  {number(rng.randint(0, 40))}\n")
        for j in range(a.free):
            f.write(f" FR BND       C{structural - 1 - j:07d}\n")
        f.write("ENDATA\n")


if __name__ == "__main__":
    main()
