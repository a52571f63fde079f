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
upper = ubounds;
upper(upper == BIG) = Inf;
[m, n] = size(A);
if exist('OCTAVE_VERSION', 'builtin')
  [x, fmin, status] = glpk(c, A, b, lbounds, upper, repmat('S', 1, m), repmat('C', 1, n), 1);
else
  [x, fmin, status] = linprog(c, [], [], A, b, lbounds, upper);
  status = status ~= 1;
end
if status ~= 0, error('the solver did not find an optimum'); end
printf('\n%s: optimum %.10g\n', strtrim(NAME(15:end)), fmin);

% Back to the variables of the MPS file: drop the slack columns (one per G
% or L row, first), and a free variable is its column less its split column.
pairs = reshape(ifree, 2, []);
for p = pairs
  x(p(1)) = x(p(1)) - x(p(2));
end
printf('%d columns in equality form, %d free pairs\n', n, size(pairs, 2));
