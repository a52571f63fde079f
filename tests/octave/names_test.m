% lpstage_read(file, 'names', true) and lpstage_solution in Octave: the names
% as the file has them, the way back from the equality form (colkind,
% colorigin, ifree and intcols agree with the file and with A), and a glpk
% solution mapped back: its objective is the file's own optimum (with the
% file's sense) and every row's activity lies within the file's row bounds.
% The file's side comes from a plain reading of the test's own
% (mps_reference.m), not from lpstage.
fixtures = getenv('LPSTAGE_FIXTURES');
netlib = getenv('LPSTAGE_NETLIB');
TOLERANCE = 1e-6;

% A name's bytes: each character of an Octave name is one byte's code.
function b = name_bytes(name)
  b = uint8(unicode2native(name, 'latin1'));
end

function ok = same_names(names, ref_names)
  ok = iscell(names) && isequal(size(names), [numel(ref_names) 1]) && ...
       all(cellfun(@(s) ischar(s) && (isempty(s) || size(s, 1) == 1), names)) && ...
       isequal(cellfun(@name_bytes, names, 'UniformOutput', false), ref_names);
end

% The way back as A and the file say it must be: the slacks first, one per
% G or L row in row order (-1 for G, +1 for L), then every column of the
% file in order (3 for a MARKER line's), then each free variable's split
% column, which is the negated copy of the column it splits.
function ok = map_agrees(lp, ref)
  [m, n] = size(lp.A);
  k = numel(ref.colnames);
  slack_rows = find(ref.rowkind == 'G' | ref.rowkind == 'L');
  s = numel(slack_rows);
  pairs = reshape(lp.ifree, 2, [])';
  kind = [zeros(s, 1); 1 + 2 * ref.marker; 2 * ones(size(pairs, 1), 1)];
  origin = [slack_rows; (1:k)'; lp.colorigin(pairs(:, 1))];
  ok = isequal(size(lp.colkind), [n 1]) && isequal(lp.colkind, kind) && ...
       isequal(size(lp.colorigin), [n 1]) && isequal(lp.colorigin, origin) && ...
       isequal(pairs(:, 2), (s + k + 1:n)') && all(lp.colkind(pairs(:, 1)) == 1);
  sign = 1 - 2 * (ref.rowkind(slack_rows) == 'G');
  for j = 1:s
    ok = ok && isequal(find(lp.A(:, j)), slack_rows(j)) && lp.A(slack_rows(j), j) == sign(j);
  end
  for p = 1:size(pairs, 1)
    ok = ok && isequal(lp.A(:, pairs(p, 2)), -lp.A(:, pairs(p, 1))) && lp.c(pairs(p, 2)) == -lp.c(pairs(p, 1));
  end
  ok = ok && nnz(lp.A(:, kind == 3)) == 0 && m == numel(ref.rownames);
end

function [sol, status] = solved(lp)
  [m, n] = size(lp.A);
  upper = lp.ubounds;
  upper(upper == lp.BIG) = Inf;
  [x, ~, status] = glpk(lp.c, lp.A, lp.b, lp.lbounds, upper, repmat('S', 1, m), repmat('C', 1, n), 1);
  sol = lpstage_solution(lp, x);
end

function check_file(file, form, optimum, tolerance)
  [~, what] = fileparts(file);
  try
    evalc('lp = lpstage_read(file, ''names'', true);');
  catch err
    check(false, [what ': ' err.message]);
    return;
  end
  ref = mps_reference(file, form);
  check(same_names(lp.rownames, ref.rownames), [what ': rownames as in the file']);
  check(same_names(lp.colnames, ref.colnames), [what ': colnames as in the file']);
  check(ischar(lp.objname) && size(lp.objname, 1) == 1 && isequal(name_bytes(lp.objname), ref.objname), ...
        [what ': objname']);
  check(isequal(lp.objsense, 1 - 2 * ref.maximise), [what ': objsense']);
  check(isequal(lp.intcols, find(ref.integer)) && size(lp.intcols, 2) == 1, [what ': intcols']);
  check(map_agrees(lp, ref), [what ': colkind, colorigin and ifree agree with A and the file']);

  [sol, status] = solved(lp);
  check(status == 0 && abs(sol.objective - optimum) <= tolerance * max(1, abs(optimum)), ...
        sprintf('%s: objective %.10g, the file''s optimum %.10g', what, sol.objective, optimum));
  slack = tolerance * max(1, abs([ref.lower ref.upper]));
  slack(isinf(slack)) = 0;
  within = sol.activity >= ref.lower - slack(:, 1) & sol.activity <= ref.upper + slack(:, 2);
  check(isequal(size(sol.activity), [numel(ref.rownames) 1]) && all(within), ...
        sprintf('%s: every row''s activity within its bounds (%d outside)', what, sum(~within)));
  own = lp.colkind == 1 | lp.colkind == 3;
  check(norm(lp.A(:, own) * sol.x(lp.colorigin(own)) - sol.activity, Inf) <= 1e-9 * max(1, norm(sol.activity, Inf)), ...
        [what ': the activity is A over the file''s own columns times x']);
  check(isequal(size(sol.x), [numel(ref.colnames) 1]) && abs(ref.cost' * sol.x - optimum) <= ...
        tolerance * max(1, abs(optimum)), [what ': the file''s costs times x give the optimum']);
end

% The project's own small files, with their optima and senses.
table = strsplit(strtrim(fileread([fixtures '/names/expected.tsv'])), "\n");
for k = 2:numel(table)
  f = strsplit(table{k}, "\t");
  check_file([fixtures '/names/' f{1}], f{2}, str2double(f{4}), TOLERANCE);
end

% Netlib: afiro, boeing1 (ranges), vtpbase and pilot4 (free variables), read
% as stored (gzipped).
lines = strsplit(strtrim(fileread([netlib '/optima.tsv'])), "\n");
optima = containers.Map();
for k = 2:numel(lines)
  f = strsplit(lines{k}, "\t");
  optima(f{1}) = str2double(f{2});
end
for problem = {'afiro', 'boeing1', 'vtpbase', 'pilot4'}
  file = [netlib '/' problem{1} '.mps.gz'];
  if ~exist(file, 'file'), file = [netlib '/' problem{1} '.mps']; end
  if ~exist(file, 'file') || ~optima.isKey(problem{1}), continue; end
  check_file(file, 'fixed', optima(problem{1}), TOLERANCE);
end

% What the reader makes of odd row types: the first of N, G, L, E found in
% columns 2-3 decides, so ' LN' is an N row (not the objective, which came
% first: dropped with its entries) and ' EG' a G row, ' EL' an L row, each
% with its slack. Blanks inside a fixed-format name stay; bytes stay bytes.
evalc('lp = lpstage_read([fixtures ''/names/fixed_rows.mps''], ''names'', true);');
check(isequal(cellfun(@name_bytes, lp.rownames, 'UniformOutput', false), ...
              {uint8('LOWER'); uint8('R 1'); uint8([double('CAP') 233])}) && strcmp(lp.objname, 'COST'), ...
      'fixed_rows: '' LN EXTRA'' is no row of A, '' EG LOWER'' and '' EL CAP'' are');
check(isequal(lp.colkind', [0 0 1 1]) && isequal(lp.colorigin', [1 3 1 2]) && ...
      isequal(full(lp.A(:, 1:2)), [-1 0; 0 0; 0 1]), 'fixed_rows: LOWER has a G slack, CAP an L slack');
check(isequal(name_bytes(lp.colnames{2}), uint8('Größe')), 'fixed_rows: a UTF-8 name''s bytes, as NAME''s are');

% The same way back as the command's MAT-file with --names, as load gives
% it (cellstr strips the matrices' blank padding: names end in no blank),
% with a row per name even where every name is blank (blank_names).
command = getenv('LPSTAGE_COMMAND');
mat = [tempname() '.mat'];
for file = {[fixtures '/netlib/afiro.mps'], [fixtures '/names/long_names_free.mps'], [fixtures '/netlib/vtpbase.mps.gz'], ...
            [fixtures '/names/blank_names.mps']}
  [~, what] = fileparts(file{1});
  system(sprintf('%s --mps %s --out %s --names > /dev/null', command, file{1}, mat));
  loaded = load(mat);
  evalc('lp = lpstage_read(file{1}, ''names'', true);');
  same = isequal(cellstr(loaded.rownames), lp.rownames) && isequal(cellstr(loaded.colnames), lp.colnames) && ...
         isequal(loaded.objname, lp.objname) && size(loaded.rownames, 1) == numel(lp.rownames) && ...
         size(loaded.colnames, 1) == numel(lp.colnames);
  for name = {'objsense', 'colkind', 'colorigin', 'intcols'}
    same = same && isequal(loaded.(name{1}), lp.(name{1})) && isequal(size(loaded.(name{1})), size(lp.(name{1})));
  end
  check(same, [what ': the way back of the command''s MAT-file with --names']);
  delete(mat);
end

% The fields, and lpstage_solution's refusals.
afiro = [fixtures '/netlib/afiro.mps'];
evalc('plain = lpstage_read(afiro);');
evalc('named = lpstage_read(afiro, ''names'', true);');
way_back = {'rownames', 'colnames', 'objname', 'objsense', 'objconstant', 'colkind', 'colorigin', 'colshift', ...
            'intcols', 'sccols'};
check(isequal(fieldnames(named)', [fieldnames(plain)', way_back]), 'the names follow the eight fields');
check(isequal(rmfield(named, way_back), plain), 'the eight fields are the same with names');
function id = error_id(varargin)
  id = '';
  try
    lpstage_solution(varargin{:});
  catch err
    id = err.identifier;
    printf('# %s\n', err.message);
  end
end
n = size(plain.A, 2);
check(strcmp(error_id(plain, zeros(n, 1)), 'lpstage:usage'), 'lpstage_solution refuses an lp read without names');
check(strcmp(error_id(named, zeros(n - 1, 1)), 'lpstage:usage'), 'and an x of the wrong length');
check(strcmp(error_id(named), 'lpstage:usage'), 'and a call without x');
sol = lpstage_solution(named, ones(1, n));
check(isequal(fieldnames(sol)', {'x', 'activity', 'objective', 'objective_with_constant'}) && ...
      isequal(size(sol.x), [32 1]), ...
      'x as a row vector too');
done_testing();
