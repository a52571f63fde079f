#!/usr/bin/env python3
"""Writes a fixed-column MPS file whose row names are 8-byte keys either
crafted to collide or drawn at random, the same for the same options.

Crafted keys are i * C^-1 mod 2^64 for i = 1, 2, ... (C = 0x9E3779B97F4A7C15):
under a fixed multiplicative hash ((key * C) >> 32) & mask they all fall into
one bucket, and a reading whose lookups go through such a hash turns
quadratic. Random keys are uniform 64-bit numbers. Either way a key with a
line feed or carriage return byte in it is skipped, so that every name fits
its fixed field; the other bytes are as they come.

All rows are E rows. Every column has the same number of entries on distinct
random rows in ascending order, a cost of 1, and every row a right-hand side.

usage: hostile_names.py --names {crafted,random} [--rows R] [--columns C]
                        [--entries E] [--seed S] OUT
       (--capacity: 59,999 rows, 120,000 columns, 1,800,000 entries)
"""
import argparse
import random

C = 0x9E3779B97F4A7C15
C_INVERSE = pow(C, -1, 1 << 64)
MASK = (1 << 64) - 1


def writable(key):
    data = key.to_bytes(8, "big")
    return b"\n" not in data and b"\r" not in data and data != b" " * 8 and data != b"COST    "


def keys(kind, count, rng):
    out, i = [], 0
    while len(out) < count:
        i += 1
        key = i * C_INVERSE & MASK if kind == "crafted" else rng.getrandbits(64)
        if writable(key):
            out.append(key.to_bytes(8, "big"))
    if kind == "random" and len(set(out)) != len(out):
        raise SystemExit("hostile_names.py: two random keys are equal; another --seed")
    return out


def write(out, rows, columns, entries, kind, seed):
    rng = random.Random(seed)
    names = keys(kind, rows, rng)
    per_column = max(1, entries // columns)
    value = b"           1"
    with open(out, "wb") as f:
        f.write(b"NAME          HOSTILE\nROWS\n N  COST\n")
        f.write(b"".join(b" E  " + name + b"\n" for name in names))
        f.write(b"COLUMNS\n")
        for j in range(columns):
            column = f"C{j:07d}".encode()
            cells = [names[r] for r in sorted(rng.sample(range(rows), per_column))]
            lines = [b"    " + column + b"  COST      " + value + b"\n"]
            for k in range(0, len(cells), 2):
                text = b"    " + column + b"  " + cells[k] + b"  " + value
                if k + 1 < len(cells):
                    text += b"   " + cells[k + 1] + b"  " + value
                lines.append(text + b"\n")
            f.write(b"".join(lines))
        f.write(b"RHS\n")
        for k in range(0, rows, 2):
            text = b"    RHS       " + names[k] + b"  " + value
            if k + 1 < rows:
                text += b"   " + names[k + 1] + b"  " + value
            f.write(text + b"\n")
        f.write(b"ENDATA\n")


def main():
    p = argparse.ArgumentParser(description="MPS file with crafted or random 8-byte row names")
    p.add_argument("--names", choices=["crafted", "random"], required=True)
    p.add_argument("--capacity", action="store_true", help="59,999 rows, 120,000 columns, 1,800,000 entries")
    p.add_argument("--rows", type=int, default=320_000)
    p.add_argument("--columns", type=int)
    p.add_argument("--entries", type=int, help="in all (default: 3 a column)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("out")
    a = p.parse_args()
    if a.capacity:
        a.rows, a.columns, a.entries = 59_999, 120_000, 1_800_000
    columns = a.columns or a.rows
    write(a.out, a.rows, columns, a.entries or 3 * columns, a.names, a.seed)


if __name__ == "__main__":
    main()
