% Reads an LP with lpstage_read and solves it: Octave's glpk, or MATLAB's linprog.
%
%   octave-cli --eval "addpath('$PWD/build'); file = 'my.mps'; run('examples/solve_octave.m')"
%
% file: the MPS file to read (plain text here, since the mapping back below
% reads its ROWS section). Without one, the bundled example afiro.
if ~exist('file', 'var'), file = fullfile(fileparts(mfilename('fullpath')), 'afiro', 'tmp', 'in.mps'); end
lp = lpstage_read(file);   % fields NAME BIG A b c lbounds ubounds ifree

% minimise c'x  subject to  A x = b,  lbounds <= x <= ubounds  (BIG: no bound)
upper = lp.ubounds;
upper(upper == lp.BIG) = Inf;
[m, n] = size(lp.A);
if exist('OCTAVE_VERSION', 'builtin')
  [x, fmin, status] = glpk(lp.c, lp.A, lp.b, lp.lbounds, upper, repmat('S', 1, m), repmat('C', 1, n), 1);
else
  [x, fmin, status] = linprog(lp.c, [], [], lp.A, lp.b, lp.lbounds, upper);
  status = status ~= 1;
end
if status ~= 0, error('the solver did not find an optimum'); end
fprintf('%s: optimum %.10g\n', strtrim(lp.NAME(15:end)), fmin);

% Back to the variables of the MPS file. A free variable is its column less
% its split column; the split columns come last.
pairs = reshape(lp.ifree, 2, []);
for p = pairs
  x(p(1)) = x(p(1)) - x(p(2));
end
% The slack columns come first, one per G or L row of the ROWS section.
rows_section = regexp(fileread(file), '\nROWS[^\n]*\n(.*?)\nCOLUMNS', 'tokens', 'once');
slacks = numel(regexp(rows_section{1}, '(^|\n) ?[ ][GL]', 'match'));
variables = x(slacks + 1:n - size(pairs, 2));
fprintf('%d columns in equality form: %d slack, %d MPS variables, %d free pairs\n', ...
        n, slacks, numel(variables), size(pairs, 2));
shown = find(abs(variables) > 1e-9);
fprintf('x(%d) = %.6g\n', [shown, variables(shown)]');
