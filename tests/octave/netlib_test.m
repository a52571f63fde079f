% Real LPs end to end: stage each with the module, load the MAT-file, solve
% the equality form with glpk and compare the optimum with the published one;
% the module reads each file as it is stored (gzipped), and the standalone
% command, given its text, must write the same bytes; lpstage_read of the
% stored file must give what load gives, bit for bit. Also writes, for the
% Python check, a dump of every value as Octave loaded it.
%
% LPSTAGE_NETLIB names the folder of NAME.mps.gz files and optima.tsv;
% LPSTAGE_COMMAND the standalone command; LPSTAGE_WORK a scratch folder.
data = getenv('LPSTAGE_NETLIB');
command = getenv('LPSTAGE_COMMAND');
work = getenv('LPSTAGE_WORK');
printf('# problems from %s\n', data);
if ~isempty(getenv('LPSTAGE_NETLIB_NOTE')), printf('# %s\n', getenv('LPSTAGE_NETLIB_NOTE')); end

% Every value as 16 hex digits, one per line, as the Python check writes it.
function dump(path, vars)
  f = fopen(path, 'w');
  [i, j, v] = find(vars.A);
  [m, n] = size(vars.A);
  fprintf(f, 'A %d %d %d\n', m, n, numel(v));
  fprintf(f, '%d %d\n', [i - 1, j - 1]');
  fprintf(f, '%s\n', cellstr(num2hex(v)){:});
  for name = {'BIG', 'b', 'c', 'lbounds', 'ubounds', 'ifree'}
    x = vars.(name{1});
    fprintf(f, '%s %d %d\n', name{1}, rows(x), columns(x));
    if numel(x) > 0, fprintf(f, '%s\n', cellstr(num2hex(x)){:}); end
  end
  fprintf(f, 'NAME %s\n', sprintf('%d ', double(vars.NAME)));
  fclose(f);
end

lines = strsplit(fileread([data '/optima.tsv']), "\n");
for k = 2:numel(lines)
  fields = strsplit(strtrim(lines{k}), "\t");
  if numel(fields) < 2, continue; end
  problem = fields{1};
  optimum = str2double(fields{2});
  source = sprintf('%s/%s.mps.gz', data, problem);
  if ~exist(source, 'file'), source = sprintf('%s/%s.mps', data, problem); end
  if ~exist(source, 'file'), continue; end
  % The module reads the file as it is stored; the command reads its text
  % (which the Python check reads too), and must write the same bytes.
  root = scratch_root(source, sprintf('%s/octave/%s', work, problem));
  alone = scratch_root('', sprintf('%s/command/%s', work, problem));
  system(sprintf('gzip -dcf %s > %s/tmp/in.mps', source, alone));

  trail = evalc('s = lpstage(root);');
  if s ~= 0
    check(false, sprintf('%s staged: %s', problem, trail));
    continue;
  end
  system(sprintf('%s %s > /dev/null', command, alone));
  check(isequal(file_bytes([root '/tmp/default.mat']), file_bytes([alone '/tmp/default.mat'])), ...
        sprintf('%s: the command writes the same bytes', problem));

  vars = load([root '/tmp/default.mat']);
  try
    evalc('lp = lpstage_read(source);');
    [same, why] = same_as_load(lp, vars);
  catch err
    same = false; why = err.message;
  end
  check(same, sprintf('%s: lpstage_read gives what load gives %s', problem, why));
  dump([alone '/octave-dump.txt'], vars);
  [m, n] = size(vars.A);
  upper = vars.ubounds;
  upper(upper == vars.BIG) = Inf;
  [x, f, status] = glpk(vars.c, vars.A, vars.b, vars.lbounds, upper, repmat('S', 1, m), ...
                        repmat('C', 1, n), 1);
  ok = status == 0 && abs(f - optimum) <= 1e-6 * max(1, abs(optimum));
  check(ok, sprintf('%s: optimum %.10g, published %.10g', problem, f, optimum));
end
done_testing();
