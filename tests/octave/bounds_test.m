% lpstage_read(file, 'bounds', 'standard') and lpstage_solution in Octave:
% each bound type's fixture (tests/fixtures/bounds) solved by glpk, mapped
% back to the file's x, its optimum and its optimum with the objective's
% constant; the default ignores the types; a wrong value is refused.
fixtures = [getenv('LPSTAGE_FIXTURES') '/bounds'];

% name, the file's x, its optimum, the objective row's RHS entry
cases = {'bv', [1; 2], -4, 0; 'li_ui', [2; 3], -1, 0; 'sc', [4; 0], -4, 0; 'pl', [10; 0], -10, 0;
         'mi_free', [-6; 1], -6, 0; 'mi_up', [-6; 2; 1], -11, 1.5; 'up_mi', [3; 2], 7, 0; 'fr_mi', [-1; -4], -9, 0};
for k = 1:rows(cases)
  [name, x_file, optimum, rhs] = cases{k, :};
  evalc('lp = lpstage_read([fixtures ''/'' name ''.mps''], ''names'', true, ''bounds'', ''standard'');');
  u = lp.ubounds; u(u == lp.BIG) = Inf;
  [m, n] = size(lp.A);
  x = glpk(lp.c, lp.A, lp.b, lp.lbounds, u, repmat('S', 1, m), repmat('C', 1, n), 1);
  sol = lpstage_solution(lp, x);
  check(max(abs(sol.x - x_file)) < 1e-9 && abs(sol.objective - optimum) < 1e-9 && ...
        abs(sol.objective_with_constant - (optimum - rhs)) < 1e-9, [name ': x, objective and its constant']);
end

evalc('lp = lpstage_read([fixtures ''/up_mi.mps''], ''names'', true, ''bounds'', ''standard'');');
check(isequal(lp.colkind', [0 0 4 1]) && isequal(lp.colshift', [0 0 3 0]) && lp.objconstant == 9, ...
      'UP then MI: the column staged as 3 - x, colkind 4, c*u in objconstant');
fields = fieldnames(lp)';
check(isequal(fields(9:end), {'rownames', 'colnames', 'objname', 'objsense', 'objconstant', 'colkind', ...
                              'colorigin', 'colshift', 'intcols', 'sccols'}), 'the way back, in order');
console = evalc('lp = lpstage_read([fixtures ''/bv.mps''], ''names'', true);');
check(lp.ubounds(2) == lp.BIG && isempty(lp.intcols) && ...
      ~isempty(strfind(console, ' lpstage: 1 BV bound ignored; bounds standard applies them ')), ...
      'the default ignores BV and says so');
id = '';
try
  evalc('lpstage_read([fixtures ''/bv.mps''], ''bounds'', ''apply'');');
catch err
  id = err.identifier;
end
check(strcmp(id, 'lpstage:usage'), 'bounds other than ignore or standard: lpstage:usage');
done_testing();
