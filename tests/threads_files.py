"""Writes the files that test the parallel COLUMNS reading into a folder:
small LPs whose COLUMNS section holds a line that stops the reading (a bad
number, text between the fields, a TAB line, the end of the file) or that
ends the section, at every line of the section in turn, so that on several
threads some chunk boundary falls before, at and after it; columns that
repeat rows (the selection sort's messages, past the 1,000-copies bound),
long unsorted columns, comments, MARKER lines, CR LF line ends, columns in
row order with one record out of order or a MARKER pair or a stop, and a file
of a few MB with a stop inside a late block, a file of over a million entries
whose only column that repeats a row comes late, blank lines among the
records; ROWS, RHS and BOUNDS
sections with a stop of each kind at each line, a second N row, more rows
and more free columns than the root call holds, RHS entries on repeated rows
and the objective's constant, bounds of every type; and
gzipped copies of the files
whose stop comes first in the section or early in it, since a compressed
file's parallel reading takes its rounds from the decoded blocks, and a
round may then end before it takes any record.
    threads_files.py FOLDER
"""
import gzip
import random
import sys
from pathlib import Path


def record(column, row, value, row2="", value2=""):
    line = f"    {column:<8}  {row:<8}  {value:>12}"
    if row2:
        line += f"   {row2:<8}  {value2:>12}"
    return line


def bound(kind, column, value=""):
    return f" {kind:<2} BND       {column:<8}  {value:>12}".rstrip()


def lp(columns, rows=12, tail=True, rhs=("    RHS       R1                 1.0",), rhs_tail=True, more_rows=(),
       row_lines=None, bounds=(bound("UP", "C1", "4.0"),), bounds_tail=True):
    head = ["NAME          THREADS", "ROWS", " N  COST"]
    head += [f" {'LGE'[i % 3]}  R{i}" for i in range(1, rows + 1)] if row_lines is None else row_lines
    head += list(more_rows)
    end = ["RHS", *rhs] + (["BOUNDS", *bounds] + (["ENDATA"] if bounds_tail else []) if rhs_tail else [])
    return "\n".join(head + ["COLUMNS"] + columns + (end if tail else [])) + "\n"


def bound_records(count, columns=16, seed=4):
    """BOUNDS records of every type, those bounds standard applies among
    them, a type no reading knows, free columns (split), columns not in
    COLUMNS, and bounds that a later one changes."""
    rnd = random.Random(seed)
    kinds = ["UP", "LO", "FR", "FX", "MI", "UP", "PL", "BV", "LI", "UI", "SC", "XX", "LO"]
    out = []
    for k in range(count):
        kind = kinds[k % len(kinds)]
        column = "NOSUCH" if k % 9 == 8 else f"C{rnd.randint(1, columns)}"
        out.append(bound(kind, column, "" if kind in ("FR", "MI", "PL", "BV") else f"{k}.5"))
    return out


def plain_columns(count, rows=12, seed=1):
    rnd = random.Random(seed)
    out = []
    for k in range(count):
        column = f"C{k // 3 + 1}"
        out.append(record(column, f"R{rnd.randint(1, rows)}", f"{rnd.randint(1, 99)}.5",
                          "COST" if k % 5 == 0 else f"R{rnd.randint(1, rows)}", f"{k}"))
    return out


def sorted_columns(count, rows=12, seed=2):
    """Columns in row order, as most files have them, which the parallel
    reading stores without taking record by record: columns of 1 to 7
    records, an objective entry anywhere in a column (twice in some, the
    last one counting), entries in rows not in ROWS."""
    rnd = random.Random(seed)
    out, k = [], 0
    while len(out) < count:
        k += 1
        length = 1 + k % 7
        names = [f"R{r}" for r in sorted(rnd.sample(range(1, rows + 1), min(rows, 2 * length)))]
        for at in sorted(rnd.sample(range(len(names) + 1), 1 + k % 3)):
            names.insert(at, "COST" if k % 4 else "NOSUCH")
        while names:
            pair, names = names[:2], names[2:]
            out.append(record(f"S{k}", pair[0], f"{rnd.randint(1, 99)}.5", *(
                [pair[1], f"{len(out)}"] if len(pair) == 2 else [])))
    return out[:count]


def rhs_records(count, rows=12, seed=3):
    """RHS records that set rows more than once (the last one counts), give
    the objective's constant, and name rows not in ROWS."""
    rnd = random.Random(seed)
    out = []
    for k in range(count):
        other = "COST" if k % 7 == 0 else "NOSUCH" if k % 11 == 0 else f"R{rnd.randint(1, rows)}"
        out.append(record("RHS", f"R{rnd.randint(1, rows)}", f"{k}.5", other, f"-{k}"))
    return out


# A line of each kind that stops a COLUMNS section or ends it.
stops = {
    "number": record("C9", "R1", "1.2.3"),
    "gap": record("C9", "R1", "1.0")[:12] + "X" + record("C9", "R1", "1.0")[13:],
    "tab": "\tC9  R1  1.0",
    "keyword": "RHS",
    "unknown_row": record("C9", "NOSUCH", "1.0"),
    "comment": "* a comment",
    "marker": "    MARKER                 'MARKER'                 'INTORG'",
    "short": "    C9        R2",
}


def write_stops(folder, prefix, section_stops, lines, make):
    """For each kind of stop, the LP make() makes of the section's lines with
    that stop put in at every place in turn, and gzipped copies of the first
    three places."""
    for kind, line in section_stops.items():
        for at in range(len(lines) + 1):
            text = make(lines[:at] + [line] + lines[at:])
            (folder / f"{prefix}{kind}_{at:02}.mps").write_text(text)
            if at < 3:
                (folder / f"{prefix}{kind}_{at:02}.gz.mps").write_bytes(gzip.compress(text.encode(), mtime=0))


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    base = plain_columns(48)
    write_stops(folder, "stop_", stops, base, lp)
    # ROWS on threads: rows of each kind and a second N row, with a stop of
    # each kind at every line in turn (the COLUMNS keyword ends the section
    # there), the file's end inside ROWS, and, for the root call, more rows
    # than its tables hold.
    row_lines = [f" {'LGE'[i % 3]}  R{i}" for i in range(1, 21)]
    row_lines.insert(10, " N  OBJ2")
    row_stops = {
        "kind": " X  R99",
        "number": " L  R99".ljust(24) + "       1.2.3",
        "gap": " L  R99     X",
        "tab": "\tL  R99",
        "keyword": "COLUMNS",
        "comment": "* a comment",
        "short": " E",
    }
    write_stops(folder, "rows_stop_", row_stops, row_lines, lambda lines: lp(base, row_lines=lines))
    (folder / "rows_ends_in_rows.mps").write_text(
        "\n".join(["NAME          THREADS", "ROWS", " N  COST", *row_lines]) + "\n")
    many_rows = [f" {'LGE'[i % 3]}  R{i}" for i in range(1, 60_011)]
    (folder / "rows_past_capacity.mps").write_text(lp(base, row_lines=many_rows))
    # As many rows as the root call holds, then an N row, which counts
    # against the limit while it is read: the root call stops there.
    (folder / "rows_at_capacity.mps").write_text(lp(base, row_lines=many_rows[:59_999]))
    (folder / "rows_at_capacity_then_n.mps").write_text(lp(base, row_lines=many_rows[:59_999] + [" N  OBJ2"]))
    # ROWS over many chunks: the objective first met in a later chunk, a
    # run of N rows filling whole chunks, a second N row, the columns'
    # entries on all of them.
    spread = [f" {'LGE'[i % 3]}  R{i}" for i in range(1, 3_001)]
    spread[1_700:1_700] = [f" N  FREE{k}" for k in range(400)] + [" N  OBJ2"]
    spread.insert(1_200, " N  OBJ")
    entries = [record(f"C{j}", f"R{1 + j * 7 % 3_000}", "1.5", ("OBJ", "OBJ2", "FREE3")[j % 3], f"{j}")
               for j in range(300)]
    # More rows than a hash builds alone (262,144): the threads that read
    # ROWS build it too.
    (folder / "rows_many_names.mps").write_text(
        lp(base, row_lines=[f" {'LGE'[i % 3]}  R{i}" for i in range(1, 300_001)]))
    (folder / "rows_objective_late.mps").write_text(
        "\n".join(["NAME          THREADS", "ROWS", *spread, "COLUMNS", *entries, "RHS", "ENDATA"]) + "\n")
    # RHS on threads: a stop of each kind at every line in turn (the BOUNDS
    # keyword ends the section there), the file's end inside it, and an
    # objective row whose name a stored row has too, which RHS sets.
    rhs = rhs_records(24)
    rhs_stops = {kind: "BOUNDS" if kind == "keyword" else line.replace("C9 ", "RHS", 1)
                 for kind, line in stops.items() if kind != "marker"}
    write_stops(folder, "rhs_stop_", rhs_stops, rhs, lambda lines: lp(base, rhs=lines))
    (folder / "rhs_ends_in_rhs.mps").write_text(lp(base, rhs=rhs, rhs_tail=False))
    (folder / "rhs_cost_row.mps").write_text(lp(base, rhs=rhs, more_rows=[" G  COST"]))
    # BOUNDS on threads: a stop of each kind at every line in turn (ENDATA
    # ends the section there), the file's end inside it, and, for the root
    # call, more free columns than it holds.
    bounds = bound_records(24)
    bound_stops = {
        "number": bound("UP", "C3", "1.2.3"),
        "gap": bound("UP", "C3", "1.0")[:13] + "X" + bound("UP", "C3", "1.0")[14:],
        "tab": "\tUP BND  C3  1.0",
        "keyword": "ENDATA",
        "comment": "* a comment",
        "short": " UP BND",
        "kind": bound("ZZ", "C3", "1.0"),
    }
    write_stops(folder, "bounds_stop_", bound_stops, bounds, lambda lines: lp(base, bounds=lines))
    (folder / "bounds_ends_in_bounds.mps").write_text(lp(base, bounds=bounds, bounds_tail=False))
    singles = [record(f"F{j}", f"R{1 + j % 12}", "1.5") for j in range(5_200)]
    (folder / "bounds_past_free_capacity.mps").write_text(
        lp(singles, bounds=[bound("FR", f"F{j}") for j in range(5_200)]))
    # Columns in row order, with one record put out of order, one MARKER
    # pair or one stop at each place in turn: the rounds around it are
    # stored as they stand, the one that holds it taken record by record.
    ordered = sorted_columns(60)
    marker = "    MARKER    'MARKER'                 'INTORG'"
    (folder / "sorted.mps").write_text(lp(ordered))
    for at in range(1, len(ordered)):
        swapped = ordered[:at - 1] + [ordered[at], ordered[at - 1]] + ordered[at + 1:]
        (folder / f"sorted_swap_{at:02}.mps").write_text(lp(swapped))
        marked = ordered[:at] + [marker] + ordered[at:at + 5] + [
            marker.replace("INTORG", "INTEND")] + ordered[at + 5:]
        (folder / f"sorted_marker_{at:02}.mps").write_text(lp(marked))
        (folder / f"sorted_stop_{at:02}.mps").write_text(lp(ordered[:at] + [stops["number"]] + ordered[at:]))
    # A column whose middle stores nothing (objective entries, rows not in
    # ROWS) across whole chunks, then goes on out of row order, or in it.
    for name, after in (("sorted_gap_back", "R3"), ("sorted_gap_on", "R9")):
        gap = [record("W", "R1", "1", "R4", "2"), record("W", "R6", "3")]
        gap += [record("W", "NOSUCH" if k % 3 else "COST", f"{k}.5") for k in range(40)]
        gap += [record("W", after, "4", "R12", "5")]
        (folder / f"{name}.mps").write_text(lp(ordered[:9] + gap + ordered[9:]))
    (folder / "ends_in_columns.mps").write_text(lp(base, tail=False))
    (folder / "crlf.mps").write_text(lp(base).replace("\n", "\r\n"))
    # Repeated rows: 30 columns of 6 entries on 2 rows each give the selection
    # sort's messages far past the 1,000 copies a text may print; a stop after.
    repeated = [record(f"D{j}", f"R{1 + k % 2}", "1.0", f"R{1 + (k + 1) % 2}", "2.0")
                for j in range(30) for k in range(6)]
    (folder / "repeats.mps").write_text(lp(repeated))
    (folder / "repeats_stop.mps").write_text(lp(repeated + [stops["number"]] + base))
    # Long unsorted columns: one of 3,000 entries with repeats (the n log n
    # sort and its one message), one of 2,000 distinct rows in reverse.
    rows = 2500
    long_columns = [record("L1", f"R{1 + (k * 7919) % 1200}", f"{k}.25") for k in range(3000)]
    long_columns += [record("L2", f"R{rows - k}", f"{k}") for k in range(2000)]
    (folder / "long_unsorted.mps").write_text(lp(long_columns, rows=rows))
    # A few MB: 60,000 columns over 5,000 rows, rows out of order, a few
    # repeats; and the same with a bad number far inside.
    rnd = random.Random(7)
    big = []
    for j in range(60_000):
        picks = [rnd.randint(1, 5000) for _ in range(4)]
        if j % 97 == 0:
            picks[1] = picks[0]
        big += [record(f"X{j}", f"R{picks[0]}", f"{j % 89}.5", f"R{picks[1]}", "-1.25"),
                record(f"X{j}", f"R{picks[2]}", "3e-2", "COST" if j % 3 else f"R{picks[3]}", "7")]
    (folder / "big.mps").write_text(lp(big, rows=5000))
    (folder / "big_stop.mps").write_text(lp(big[:91_111] + [stops["gap"]] + big[91_111:], rows=5000))
    more = big + [line.replace("    X", "    Y", 1) for line in big]
    (folder / "rounds_stop.mps").write_text(lp(more[:170_001] + [stops["number"]] + more[170_001:], rows=5000))
    (folder / "rounds_long_comment.mps").write_text(
        lp(more[:40_000] + ["* " + "x" * (3 << 20)] + more[40_000:], rows=5000))
    marked = []
    for k, line in enumerate(more):
        if k % 5_000 == 4_999:
            marked.append(stops["marker"].replace("'INTORG'", "'INTEND'" if k % 10_000 == 9_999 else "'INTORG'"))
        marked.append(line)
    (folder / "rounds_markers.mps").write_text(lp(marked, rows=5000))
    (folder / "rounds_end_in_columns.mps").write_text(lp(more, rows=5000, tail=False).rstrip("\n"))
    # Over a million entries, whose passes over every entry run in parts:
    # columns in row order, and only the last part's columns name one row
    # twice, which the pass that finds such columns must see.
    many = []
    for j in range(110_000):
        rows = [1, 2, 3, 4, 5, 5, 6, 7, 8, 9] if j == 109_000 else list(range(1, 11))
        many += [record(f"E{j}", f"R{rows[k]}", "1", f"R{rows[k + 1]}", "2") for k in range(0, 10, 2)]
    (folder / "many_entries_late_repeat.mps").write_text(lp(many, rows=10))
    # Two RHS vectors that meet on a row, each on a line so long (blanks
    # past the record) that a chunk ends or starts with it: the chunk before
    # sets that row last, the one after first, each chunk's rows ascend, and
    # only the order of the chunks tells that the second vector sets the
    # row again (copied at once, the chunk before would win).
    pad = " " * 40_000
    again = [record("RHS1", f"R{i}", f"{i}.5") for i in range(1, 3001)] + [
        record("RHS1", "R3001", "1.25") + pad, record("RHS2", "R3001", "2.75") + pad] + [
        record("RHS2", f"R{i}", f"{i}.25") for i in range(3002, 6001)]
    (folder / "rhs_rows_again_long_lines.mps").write_text(lp(base, rows=6000, rhs=again))
    # Rows named twice in ROWS: their entries in COLUMNS and RHS go to the
    # row the binary search through the sorted names reaches.
    twice = [f" {'LGE'[i % 3]}  R{i}" for i in range(1, 13)] + [" L  R5", " E  R12", " G  R5"]
    (folder / "rows_named_twice.mps").write_text(
        lp(plain_columns(4_000), row_lines=twice, rhs=[record("RHS", "R5", "1.5", "R12", "2.5"), record("RHS", "R1", "3")]))
    # Lines far shorter than records take in most files: blank lines (each a
    # record of blank fields) among the records of COLUMNS, RHS or BOUNDS,
    # more records than a chunk's share of its round's record table holds;
    # alone, and with a bad number after many chunks that spill.
    def spaced(lines, stop):
        out = [line for line in lines for line in (line, "", "", "", "")]
        return out[:len(out) * 3 // 4] + [stop] + out[len(out) * 3 // 4:] if stop else out
    columns = big[:30_000]
    rhs_lines = [record("RHS", f"R{1 + k % 5000}", f"{k}.5", f"R{1 + (k * 7) % 5000}", "2") for k in range(20_000)]
    bound_lines = [bound("UP", f"X{k}", "4.0") for k in range(12_000)]
    for stopped in (False, True):
        suffix = "_stop" if stopped else ""
        (folder / f"short_lines_columns{suffix}.mps").write_text(
            lp(spaced(columns, stopped and stops["number"]), rows=5000))
        (folder / f"short_lines_rhs{suffix}.mps").write_text(
            lp(columns, rows=5000, rhs=spaced(rhs_lines, stopped and record("RHS", "R1", "1.2.3"))))
        (folder / f"short_lines_bounds{suffix}.mps").write_text(
            lp(columns, rows=5000, bounds=spaced(bound_lines, stopped and bound("UP", "X3", "1.2.3"))))


main()
