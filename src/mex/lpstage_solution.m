function sol = lpstage_solution(lp, x)
% LPSTAGE_SOLUTION  Map a solution of the equality form back to the MPS file.
%
%   SOL = LPSTAGE_SOLUTION(LP, X) takes LP as LPSTAGE_READ(FILE, 'names',
%   true) gives it, and X with one value for each of the n columns of LP.A
%   (a solution of: minimise LP.c'*X subject to LP.A*X = LP.b,
%   LP.lbounds <= X <= LP.ubounds), and returns the struct SOL:
%
%     x          k-by-1, the value of each of the file's columns, in the
%                order of LP.colnames: its column's value, for a free
%                variable its column's less its split column's, and for a
%                column staged as u - x (LP.colkind 4) u less its column's
%     activity   m-by-1, the value of each row, in the order of
%                LP.rownames: the file's row times SOL.x, before its slack
%                (LP.A's row over every column but the slacks, times X)
%     objective  the objective in the file's own sense, its costs times
%                SOL.x: LP.objsense * (LP.c' * (X - LP.colshift)), so that a
%                maximisation (OBJSENSE MAX or a PROFIT objective) gets its
%                own value back
%     objective_with_constant  LP.objsense * (LP.c' * X) + LP.objconstant:
%                the objective with the constant that the objective row's
%                RHS entry stands for
%
%   A G row's activity is at least its right-hand side, an L row's at most
%   it, an E row's equal to it; a range bounds it on the other side.
%   A MARKER line's column (LP.colkind 3) is empty: it is listed in SOL.x
%   and enters no row and no objective.
%
%   Example:
%     lp = lpstage_read('examples/afiro/tmp/in.mps', 'names', true);
%     u = lp.ubounds; u(u == lp.BIG) = Inf;
%     [m, n] = size(lp.A);
%     x = glpk(lp.c, lp.A, lp.b, lp.lbounds, u, repmat('S', 1, m), repmat('C', 1, n), 1);
%     sol = lpstage_solution(lp, x);
%     shown = find(sol.x ~= 0);
%     for j = shown', fprintf('%s = %g\n', lp.colnames{j}, sol.x(j)); end
%
%   See also LPSTAGE_READ.

% The code runs unchanged in Octave and MATLAB.

if nargin ~= 2 || nargout > 1
  error('lpstage:usage', 'usage: sol = lpstage_solution(lp, x)');
end
needed = {'A', 'c', 'rownames', 'colnames', 'objsense', 'objconstant', 'colkind', 'colorigin', 'colshift'};
if ~isstruct(lp) || ~isscalar(lp) || ~all(isfield(lp, needed))
  error('lpstage:usage', ...
        'lpstage_solution: lp holds no names; read it with lpstage_read(file, ''names'', true)');
end
n = size(lp.A, 2);
if ~isnumeric(x) || ~isreal(x) || numel(x) ~= n || (n > 0 && ~isvector(x))
  error('lpstage:usage', 'lpstage_solution: x must hold one value for each of the %d columns of lp.A', n);
end

x = full(double(x(:)));
kind = lp.colkind(:);
structural = kind ~= 0;
% +1 for a column that is the file's column itself (or a MARKER line's),
% -1 for the split column, which counts against the column it splits, and
% for a column staged as u - x, whose u is its colshift.
weight = ones(n, 1);
weight(kind == 2 | kind == 4) = -1;
k = numel(lp.colnames);
value = weight(structural) .* x(structural) + lp.colshift(structural);
sol.x = accumarray(lp.colorigin(structural), value, [k 1]);
sol.activity = full(lp.A(:, structural) * x(structural));
% A column staged as u - x took c*u into objconstant: c'x in the file's
% terms leaves it out.
sol.objective = lp.objsense * (lp.c' * (x - lp.colshift));
sol.objective_with_constant = lp.objsense * (lp.c' * x) + lp.objconstant;
end
