#!/usr/bin/env python3
"""Tells what a default.mat written by lpstage holds."""
import sys

import scipy.io

path = sys.argv[1]
data = scipy.io.loadmat(path, uint16_codec="latin1")
m, n = data["A"].shape
print(f"{path}: {data['NAME'][0].strip()!r}, m = {m} rows, n = {n} columns, "
      f"{data['A'].nnz} entries, {data['ifree'].size // 2} free pairs")
