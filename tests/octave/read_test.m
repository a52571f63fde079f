% lp = lpstage_read(file): what load gives from lpstage(root)'s default.mat
% for the same file, bit for bit, from any path; the format option; the
% errors by identifier; nothing written anywhere.
fixtures = getenv('LPSTAGE_FIXTURES');
afiro = [fixtures '/netlib/afiro.mps'];

% Nothing may appear in scratch, the temporary folder of every call.
work = tempname(); mkdir(work);
scratch = [work '/scratch']; mkdir(scratch);
setenv('TMPDIR', scratch);
function ok = nothing_left(scratch)
  ok = numel(dir(scratch)) == 2;  % . and ..
end

% The struct lpstage_read answers, with the console kept out of the output.
function [lp, trail] = read_quietly(varargin)
  lp = [];
  trail = evalc('lp = lpstage_read(varargin{:});');
end

% The identifier and message of the error lpstage_read raises, if any.
function [id, message] = error_of(varargin)
  id = ''; message = '';
  try
    evalc('lpstage_read(varargin{:});');
  catch err
    id = err.identifier; message = err.message;
  end
end

% What load gives from the root call's default.mat for the file.
function loaded = staged_by_root(file, work)
  root = tempname(work); mkdir(root); mkdir([root '/tmp']);
  copyfile(file, [root '/tmp/in.mps']);
  evalc('s = lpstage(root);');
  loaded = load([root '/tmp/default.mat']);
end

% Files written here: entries that sum to 0 and -0 (kept as entries), a NAME
% line of every byte but the line ends, an LP with no rows and no columns,
% and a bzip2ed copy of a Netlib problem.
function write_file(path, varargin)
  f = fopen(path, 'w'); fwrite(f, [varargin{:}]); fclose(f);
end
zeros_file = [work '/zero_sums.mps'];
write_file(zeros_file, "NAME          ZEROS\nROWS\n N  COST\n E  R1\n E  R2\nCOLUMNS\n", ...
           "    X         R1                 1.0   R1                -1.0\n", ...
           "    X         R2                -0.0   COST               1.0\n", ...
           "    Y         R1                 2.0\nRHS\n    RHS       R1                -0.0\nENDATA\n");
bytes_file = [work '/name_bytes.mps'];
write_file(bytes_file, ['NAME  ' char(setdiff(1:255, [10 13])(1:74))], "\nROWS\n N  COST\nCOLUMNS\nRHS\nENDATA\n");
empty_file = [work '/empty.mps'];
write_file(empty_file, "NAME\nROWS\n N  COST\nCOLUMNS\nRHS\nENDATA\n");
bz2_file = [work '/sc50b.mps.bz2'];
system(sprintf('gzip -dc %s/netlib/sc50b.mps.gz | bzip2 -c > %s', fixtures, bz2_file));

cases = {afiro, [fixtures '/netlib/boeing1.mps.gz'], [fixtures '/netlib/vtpbase.mps.gz'], bz2_file, ...
         zeros_file, bytes_file, empty_file};
for k = 1:numel(cases)
  [~, name, ext] = fileparts(cases{k});
  try
    lp = read_quietly(cases{k});
    [ok, why] = same_as_load(lp, staged_by_root(cases{k}, work));
  catch err
    ok = false; why = err.message;
  end
  check(ok, sprintf('%s%s: what load gives from default.mat, bit for bit %s', name, ext, why));
end

% The trail of a good reading: the root call's, ended by a line break.
[lp, trail] = read_quietly(afiro);
check(strcmp(trail, [' NAME done  ROWS done  COLUMNS done  RHS done  RANGES done  BOUNDS done ' ...
                     ' reading done  lpstage done STATUS = 0' "\n"]), 'the console line of a good reading');
expected = staged_by_root(afiro, work);
check(isequal(fieldnames(lp)', {'NAME', 'BIG', 'A', 'b', 'c', 'lbounds', 'ubounds', 'ifree'}), ...
      'the eight fields, in order');
check(nothing_left(scratch), 'nothing written to the temporary folder');

% Paths: relative, with blanks, longer than the root call's 100 characters.
here = pwd;
cd([fixtures '/netlib']);
lp = read_quietly('afiro.mps');
cd(here);
check(same_as_load(lp, expected), 'a relative path');
deep = work;
while numel(deep) < 160
  deep = [deep '/a_long_folder_name']; mkdir(deep);
end
copyfile(afiro, [deep '/afiro with blanks.mps']);
check(same_as_load(read_quietly([deep '/afiro with blanks.mps']), expected), 'a path of 180 characters with blanks');

% The format: auto and fixed read a fixed-format file alike; auto and free
% read a free-format one as its fixed twin, fixed stops on it.
free_afiro = [fixtures '/free/afiro.mps'];
as_fixed = expected;
as_fixed.NAME = ['NAME AFIRO' repmat(' ', 1, 70)];
for option = {{}, {'format', 'auto'}, {'format', 'fixed'}}
  check(same_as_load(read_quietly(afiro, option{1}{:}), expected), ...
        sprintf('fixed afiro, format %s', strjoin(cellfun(@num2str, option{1}, 'UniformOutput', false), ' ')));
end
for option = {{}, {'format', 'auto'}, {'format', 'free'}}
  try
    ok = same_as_load(read_quietly(free_afiro, option{1}{:}), as_fixed);
  catch
    ok = false;
  end
  check(ok, sprintf('free afiro as the fixed one, format %s', strjoin(option{1}, ' ')));
end
check(strcmp(error_of(free_afiro, 'format', 'fixed'), 'lpstage:stopped'), 'free afiro, format fixed: stopped');
[lp, trail] = read_quietly(afiro, 'names', false);
check(same_as_load(lp, expected), 'names false: the eight fields');

% A stopped reading: lpstage:stopped naming the file, the reason above it.
bad = [fixtures '/bad/no_endata.mps'];
[id, message] = error_of(bad);
check(strcmp(id, 'lpstage:stopped'), 'a stopped reading raises lpstage:stopped');
check(~isempty(strfind(message, ['the reading of ' bad ' stopped'])) && ...
      ~isempty(strfind(message, 'console lines above')), 'its message names the file and the console');
trail = evalc('try, lpstage_read(bad); catch, end');
check(~isempty(strfind(trail, 'rdmps : ')) && ~isempty(strfind(trail, bad)) && ...
      ~isempty(strfind(trail, "STATUS NONZERO\n")), 'the reason is on the console, naming the file');
check(same_as_load(read_quietly(afiro), expected), 'a good reading after a stopped one');

% Calls that never reach the reading.
cases = {
  'a missing file',             'lpstage:nofile', {[work '/none.mps']},            'cannot read';
  'a folder',                   'lpstage:nofile', {work},                          'it is a folder';
  'no argument',                'lpstage:usage',  {},                              'usage';
  'a number',                   'lpstage:usage',  {3},                             'usage';
  'a NUL in the name',          'lpstage:usage',  {[afiro char(0) 'x']},           'NUL';
  'a NUL ending the name',      'lpstage:usage',  {[afiro char(0)]},               'NUL';
  'an unknown option',          'lpstage:usage',  {afiro, 'sense', 'max'},         'usage';
  'an option without value',    'lpstage:usage',  {afiro, 'format'},               'usage';
  'an unknown format',          'lpstage:usage',  {afiro, 'format', 'mps'},        'usage';
  'a format that is no text',   'lpstage:usage',  {afiro, 'format', 1},            'usage';
  'names that are no scalar',   'lpstage:usage',  {afiro, 'names', [true true]},   'usage';
  'names as a text',            'lpstage:usage',  {afiro, 'names', 'yes'},         'usage';
};
for k = 1:size(cases, 1)
  [id, message] = error_of(cases{k, 3}{:});
  check(strcmp(id, cases{k, 2}) && ~isempty(strfind(message, cases{k, 4})), [cases{k, 1} ': ' cases{k, 2}]);
end
[id, message] = error_of([work '/none.mps']);
check(~isempty(strfind(message, [work '/none.mps'])), 'a missing file is named');
check(nothing_left(scratch), 'nothing written to the temporary folder by any call');

% A relative name is the file under the current folder, never one that
% Octave's fopen would find on the load path.
addpath([fixtures '/netlib']);
cd(work);
id = error_of('afiro.mps');
cd(here);
rmpath([fixtures '/netlib']);
check(strcmp(id, 'lpstage:nofile'), 'a file on the load path only: lpstage:nofile');

% The module behind it checks its own arguments too.
function id = module_error(varargin)
  id = '';
  try
    evalc('[s, lp] = lpstage_readmex(varargin{:});');
  catch err
    id = err.identifier;
  end
end
check(strcmp(module_error(afiro, 'auto', false), 'lpstage:usage') && ...
      strcmp(module_error([afiro char(0)], 'auto', false, 'ignore'), 'lpstage:usage') && ...
      strcmp(module_error(afiro, 'free-ish', false, 'ignore'), 'lpstage:usage') && ...
      strcmp(module_error(afiro, 'auto', NaN, 'ignore'), 'lpstage:usage') && ...
      strcmp(module_error(afiro, 'auto', single(NaN), 'ignore'), 'lpstage:usage') && ...
      strcmp(module_error(afiro, 'auto', false, 'standard-ish'), 'lpstage:usage') && ...
      strcmp(module_error(afiro, 'auto', false, 'ignore', -1), 'lpstage:usage') && ...
      strcmp(module_error(afiro, 'auto', false, 'ignore', 1.5), 'lpstage:usage'), 'lpstage_readmex refuses a wrong call');

% The count of threads changes nothing, and only a count from 1 to 256 is one.
sc50b = fullfile(fixtures, 'netlib', 'sc50b.mps.gz');
evalc('one = lpstage_read(sc50b, ''threads'', 1, ''names'', true);');
evalc('four = lpstage_read(sc50b, ''threads'', 4, ''names'', true);');
check(isequal(one, four), 'lpstage_read with 1 thread and with 4: the same LP');
bad_threads = '';
try
  evalc('lpstage_read(sc50b, ''threads'', 0)');
catch err
  bad_threads = err.identifier;
end
check(strcmp(bad_threads, 'lpstage:usage'), 'lpstage_read refuses 0 threads');

check(~isempty(strfind(evalc('help lpstage_read'), 'LP = LPSTAGE_READ(FILE, ''names'', true)')) && ...
      isempty(strfind(evalc('help lpstage_read'), 'TEMPDIR')), 'help lpstage_read');
confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
