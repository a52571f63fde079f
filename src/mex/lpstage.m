% LPSTAGE  Stage a linear program from a fixed-column MPS file for a solver.
%
%   S = LPSTAGE(ROOT) reads ROOT/tmp/in.mps, brings the linear program into
%   equality form and writes ROOT/tmp/default.mat. ROOT is a text of at most
%   100 characters, used as written (no separator is added). in.mps may be
%   plain text or compressed with gzip or bzip2 (found by its first bytes).
%   To read a file of any name into a struct in one call: LPSTAGE_READ.
%
%   The equality form is: minimise c'*x subject to A*x = b and
%   lbounds <= x <= ubounds. Every G and L row has a slack column of its own
%   (coefficient -1 or +1, bounds 0 and BIG), placed before the structural
%   columns; a range on a G or L row is the upper bound of its slack column;
%   a free variable (FR) is split into two non-negative columns, listed as
%   pairs in ifree; BIG = 1e32 stands for an infinite upper bound. When the
%   file says OBJSENSE MAX, or names its objective row PROFIT and says no
%   OBJSENSE, every cost changes sign.
%
%   The MAT-file holds NAME (1-by-80 char, the NAME line), BIG, A (sparse,
%   m-by-n), b (m-by-1), c, lbounds, ubounds (n-by-1) and ifree (2k-by-1
%   for k free variables: free column, its split column, ...; 1-based
%   column numbers).
%
%   S is 0 when the file was written and -1 when the reading stopped; the
%   messages on the console say why. After a stopped reading an earlier
%   default.mat is left as it was.
%
%   Example:
%     s = lpstage('examples/afiro');
%     load('examples/afiro/tmp/default.mat');
%
%   See also LPSTAGE_READ.
%
%   This file holds the help text; the function itself is the compiled
%   module lpstage.mex next to it.
