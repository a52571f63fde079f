#!/usr/bin/env python3
"""Small random LPs of the kinds whose reading leaves state behind when a
reset is missed, and sequences of them, for a test that reads each sequence
in one process and compares every reading with a fresh process's.

usage: sequence_files.py OUT [--seed S] [--files K] [--sequences Q]

Writes into the folder OUT, the same for the same seed, K files of each kind:
  max    fixed format with an OBJSENSE MAX section
  plain  fixed format, no OBJSENSE
  long   free format with names of 9 to 255 characters
(the free kinds have an OBJSENSE MAX section one time in two)
  tab    free format, every record begins with a TAB (read again as free)
  spaced free format with short names, which the fixed reading gives up on
  stop   fixed format that ends inside its BOUNDS (the reading stops)
and OUT/sequences.txt: Q lines, each the names of the files of one sequence,
blank-separated, every kind in every line, in random orders.
"""
import argparse
import pathlib
import random
import string

KINDS = ["max", "plain", "long", "tab", "spaced", "stop"]
NAME_BYTES = string.ascii_letters + string.digits + "_.()[]#@!"


def number(rng):
    """A value as a file would hold it, at most 12 characters."""
    value = rng.choice([rng.randint(-9, 9), round(rng.uniform(-1e3, 1e3), rng.randint(0, 6)),
                        rng.uniform(-1, 1) * 10.0 ** rng.randint(-8, 8)])
    text = f"{value:.6g}"
    return text if len(text) <= 12 else f"{value:.4e}"


def model(rng, long_names):
    """Rows (kind, name), columns (name, [(row, value)]), rhs, ranges, bounds."""
    def name(prefix, i):
        if not long_names:
            return f"{prefix}{i}"
        size = rng.choice([rng.randint(9, 40), rng.randint(9, 255)])
        stem = "".join(rng.choice(NAME_BYTES) for _ in range(size))
        return f"{prefix}{i}_{stem}"[:size] if size > len(f"{prefix}{i}_") else f"{prefix}{i}_{stem}"
    m, n = rng.randint(1, 7), rng.randint(1, 9)
    objective = "COST" if not long_names else name("obj", 0)
    rows = [(rng.choice("LGE"), name("R", i)) for i in range(m)]
    columns = []
    for j in range(n):
        cells = [(objective, number(rng))] if rng.random() < 0.8 else []
        cells += [(rows[i][1], number(rng)) for i in sorted(rng.sample(range(m), rng.randint(1, m)))]
        columns.append((name("X", j), cells))
    rhs = [(r[1], number(rng)) for r in rows if rng.random() < 0.7]
    ranges = [(r[1], number(rng)) for r in rows if r[0] != "E" and rng.random() < 0.3]
    bounds = []
    for col, _ in columns:
        kind = rng.choice(["", "", "UP", "LO", "FX", "FR"])
        if kind:
            bounds.append((kind, col, "" if kind == "FR" else str(abs(float(number(rng))))))
    return objective, rows, columns, rhs, ranges, bounds


def fixed(f, title, rng, sense):
    objective, rows, columns, rhs, ranges, bounds = model(rng, False)
    f.write(f"NAME          {title}\n")
    if sense:
        f.write("OBJSENSE\n    MAX\n")
    f.write(f"ROWS\n N  {objective}\n" + "".join(f" {k}  {r}\n" for k, r in rows))

    def pairs(section, label, cells):
        f.write(section + "\n")
        for i in range(0, len(cells), 2):
            line = f"    {label:<8}  {cells[i][0]:<8}  {cells[i][1]:>12}"
            if i + 1 < len(cells):
                line += f"   {cells[i + 1][0]:<8}  {cells[i + 1][1]:>12}"
            f.write(line + "\n")
    f.write("COLUMNS\n")
    for col, cells in columns:
        for i in range(0, len(cells), 2):
            line = f"    {col:<8}  {cells[i][0]:<8}  {cells[i][1]:>12}"
            if i + 1 < len(cells):
                line += f"   {cells[i + 1][0]:<8}  {cells[i + 1][1]:>12}"
            f.write(line + "\n")
    pairs("RHS", "RHS", rhs)
    if ranges:
        pairs("RANGES", "RNG", ranges)
    return bounds


def write_fixed(path, title, rng, sense=False, stop=False):
    with open(path, "w") as f:
        bounds = fixed(f, title, rng, sense)
        f.write("BOUNDS\n" + "".join(f" {k} BND       {c:<8}  {v:>12}\n".rstrip() + "\n" for k, c, v in bounds))
        if not stop:
            f.write("ENDATA\n")


def write_free(path, title, rng, long_names, indent):
    """Free format: fields split by runs of blanks and TABs; with indent TAB
    every record begins with a TAB."""
    objective, rows, columns, rhs, ranges, bounds = model(rng, long_names)

    def record(*fields):
        gap = lambda: rng.choice([" ", "  ", "\t", " \t "])  # noqa: E731
        head = indent if indent else rng.choice([" ", "  ", "\t"])
        return head + "".join(x + (gap() if i + 1 < len(fields) else "") for i, x in enumerate(fields)) + "\n"
    with open(path, "w") as f:
        f.write(f"NAME {title}\n" + ("OBJSENSE\n    MAX\n" if rng.random() < 0.5 else "") + "ROWS\n" + record("N", objective) + "".join(record(k, r) for k, r in rows))
        f.write("COLUMNS\n")
        for col, cells in columns:
            for i in range(0, len(cells), 2):
                f.write(record(col, *[x for cell in cells[i:i + 2] for x in cell]))
        f.write("RHS\n" + "".join(record("RHS", r, v) for r, v in rhs))
        if ranges:
            f.write("RANGES\n" + "".join(record("RNG", r, v) for r, v in ranges))
        f.write("BOUNDS\n" + "".join(record(k, "BND", c, *([v] if v else [])) for k, c, v in bounds))
        f.write("ENDATA\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out", type=pathlib.Path)
    p.add_argument("--seed", type=int, default=23)
    p.add_argument("--files", type=int, default=2)
    p.add_argument("--sequences", type=int, default=4)
    a = p.parse_args()
    rng = random.Random(a.seed)
    a.out.mkdir(parents=True, exist_ok=True)
    files = {kind: [] for kind in KINDS}
    for k in range(a.files):
        for kind in KINDS:
            path = a.out / f"{kind}{k}.mps"
            title = f"{kind.upper()}{k}"
            if kind in ("max", "plain", "stop"):
                write_fixed(path, title, rng, sense=kind == "max", stop=kind == "stop")
            else:
                write_free(path, title, rng, long_names=kind == "long", indent="\t" if kind == "tab" else "")
            files[kind].append(path.name)
    with open(a.out / "sequences.txt", "w") as f:
        for _ in range(a.sequences):
            chosen = [rng.choice(files[kind]) for kind in KINDS] + [rng.choice(files["plain"])]
            rng.shuffle(chosen)
            f.write(" ".join(chosen) + "\n")


if __name__ == "__main__":
    main()
