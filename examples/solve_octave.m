% Stages an LP with lpstage and solves it: Octave's glpk, or MATLAB's linprog.
%
%   octave-cli --eval "addpath('$PWD/build'); run('examples/solve_octave.m')"
%
% root: the folder prefix; root/tmp/in.mps is read, root/tmp/default.mat
% written. Without one, the bundled example afiro beside this script.
if ~exist('root', 'var'), root = fullfile(fileparts(mfilename('fullpath')), 'afiro'); end
if lpstage(root) ~= 0
  error('lpstage stopped; its messages say why');
end
load([root '/tmp/default.mat']);   % NAME BIG A b c lbounds ubounds ifree

% minimise c'x  subject to  A x = b,  lbounds <= x <= ubounds  (BIG: no bound)
ub = ubounds;
ub(ub == BIG) = Inf;
[m, n] = size(A);
if exist('OCTAVE_VERSION', 'builtin')
  [x, fmin, status] = glpk(c, A, b, lbounds, ub, repmat('S', 1, m), repmat('C', 1, n), 1);
else
  [x, fmin, status] = linprog(c, [], [], A, b, lbounds, ub);
  status = status ~= 1;
end
if status ~= 0, error('the solver did not find an optimum'); end
fprintf('\n%s: optimum %.10g\n', strtrim(NAME(15:end)), fmin);

% Back to the variables of the MPS file. A free variable is its column less
% its split column; the split columns come last.
pairs = reshape(ifree, 2, []);
for p = pairs
  x(p(1)) = x(p(1)) - x(p(2));
end
% The slack columns come first, one per G or L row of the ROWS section.
mps = fileread([root '/tmp/in.mps']);
rows_section = regexp(mps, '\nROWS[^\n]*\n(.*?)\nCOLUMNS', 'tokens', 'once');
slacks = numel(regexp(rows_section{1}, '(^|\n) ?[ ][GL]', 'match'));
variables = x(slacks + 1:n - size(pairs, 2));
fprintf('%d columns in equality form: %d slack, %d MPS variables, %d free pairs\n', ...
        n, slacks, numel(variables), size(pairs, 2));
shown = find(abs(variables) > 1e-9);
fprintf('x(%d) = %.6g\n', [shown, variables(shown)]');
