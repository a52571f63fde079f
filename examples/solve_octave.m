% Reads an LP with its names, solves it (Octave's glpk, or MATLAB's linprog)
% and prints the solution by the file's own names.
%
%   octave-cli examples/solve_octave.m tests/fixtures/netlib/afiro.mps
%
% or, in Octave or MATLAB, with the file in a variable:
%
%   file = 'tests/fixtures/netlib/afiro.mps'; run('examples/solve_octave.m')
%
% file: the MPS file to read (fixed or free format, plain or compressed);
% without one, the bundled example afiro. A relative file is looked for in
% the current folder, then in this repository's root (run() changes into
% the folder of this script while it runs). When lpstage_read is not on the
% path (not installed, or a relative addpath that run() undid), the build
% folder of this repository is added.
here = fileparts(mfilename('fullpath'));
top = fileparts(here);
if ~exist('file', 'var') && exist('OCTAVE_VERSION', 'builtin')
  % Run as octave-cli examples/solve_octave.m FILE: the file is the argument.
  [~, invoked] = fileparts(program_invocation_name());
  args = argv();
  if strcmp(invoked, 'solve_octave') && ~isempty(args), file = args{1}; end
end
if ~exist('file', 'var'), file = fullfile(here, 'afiro', 'tmp', 'in.mps'); end
if file(1) ~= '/' && ~exist(fullfile(pwd, file), 'file') && exist(fullfile(top, file), 'file')
  file = fullfile(top, file);
end
if ~exist('lpstage_read', 'file'), addpath(fullfile(top, 'build')); end

lp = lpstage_read(file, 'names', true);

% minimise c'x  subject to  A x = b,  lbounds <= x <= ubounds  (BIG: no bound)
upper = lp.ubounds;
upper(upper == lp.BIG) = Inf;
[m, n] = size(lp.A);
if exist('OCTAVE_VERSION', 'builtin')
  [x, ~, status] = glpk(lp.c, lp.A, lp.b, lp.lbounds, upper, repmat('S', 1, m), repmat('C', 1, n), 1);
else
  [x, ~, status] = linprog(lp.c, [], [], lp.A, lp.b, lp.lbounds, upper);
  status = status ~= 1;
end
if status ~= 0, error('the solver did not find an optimum'); end

% Back to the file: its variables by name (a free variable is its column
% less its split column), its rows' values and its objective in its own
% sense (a maximisation's value as the file means it).
sol = lpstage_solution(lp, x);
fprintf('%s: optimum %.10g\n', strtrim(lp.NAME(5:end)), sol.objective);
fprintf('%d columns in equality form: %d slack, %d MPS variables, %d free pairs\n', ...
        n, sum(lp.colkind == 0), numel(lp.colnames), numel(lp.ifree) / 2);
for j = find(abs(sol.x) > 1e-9)'
  fprintf('%s = %.6g\n', lp.colnames{j}, sol.x(j));
end
