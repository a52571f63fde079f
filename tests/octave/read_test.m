% lp = lpstage_read(file): the same LP as lpstage(root) and load, from any
% path; the errors by identifier; the private folder gone on every path.
fixtures = getenv('LPSTAGE_FIXTURES');
afiro = [fixtures '/netlib/afiro.mps'];

% Every private folder is made in scratch, which must be empty after a call.
work = tempname(); mkdir(work);
scratch = [work '/scratch']; mkdir(scratch);
setenv('TMPDIR', scratch);
function ok = no_folder_left(scratch)
  entries = dir(scratch);
  ok = numel(entries) == 2;  % . and ..
end

% The struct lpstage_read answers, with the console kept out of the output.
function [lp, trail] = read_quietly(file)
  trail = evalc('lp = lpstage_read(file);');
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

% What the root convention gives for the same file.
root = [work '/root']; mkdir(root); mkdir([root '/tmp']);
copyfile(afiro, [root '/tmp/in.mps']);
evalc('s = lpstage(root);');
expected = load([root '/tmp/default.mat']);

[lp, trail] = read_quietly(afiro);
check(isequal(fieldnames(lp)', {'NAME', 'BIG', 'A', 'b', 'c', 'lbounds', 'ubounds', 'ifree'}), ...
      'the eight variables, in order');
same = true;
for name = fieldnames(expected)'
  same = same && isequal(lp.(name{1}), expected.(name{1})) && strcmp(class(lp.(name{1})), class(expected.(name{1})));
end
check(same && issparse(lp.A) && isequal(size(lp.A), [27 51]), 'the values of lpstage(root) and load');
check(~isempty(strfind(trail, 'STATUS = 0')) && trail(end) == sprintf('\n'), 'the console line, ended');
check(no_folder_left(scratch), 'no private folder left after a reading');

% Paths: relative, and longer than the module's 100 characters.
here = pwd;
cd([fixtures '/netlib']);
lp = read_quietly('afiro.mps');
cd(here);
check(isequal(lp.A, expected.A), 'a relative path');
deep = work;
while numel(deep) < 160
  deep = [deep '/a_long_folder_name']; mkdir(deep);
end
copyfile(afiro, [deep '/afiro with blanks.mps']);
lp = read_quietly([deep '/afiro with blanks.mps']);
check(numel(deep) > 100 && isequal(lp.A, expected.A) && isequal(lp.c, expected.c), 'a path of 180 characters');
check(no_folder_left(scratch), 'no private folder left after a long path');

% A TEMPDIR too long for a root: the folder is made in /tmp instead.
setenv('TMPDIR', deep);
lp = read_quietly(afiro);
setenv('TMPDIR', scratch);
entries = dir(deep);
check(isequal(lp.b, expected.b) && numel(entries) == 3, 'a long TEMPDIR falls back to /tmp');

% A stopped reading: lpstage:stopped naming the file, the folder removed.
bad = [fixtures '/bad/no_endata.mps'];
[id, message] = error_of(bad);
check(strcmp(id, 'lpstage:stopped'), 'a stopped reading raises lpstage:stopped');
check(~isempty(strfind(message, ['the reading of ' bad ' stopped'])) && ...
      ~isempty(strfind(message, 'console lines above')), 'its message names the file and the console');
check(no_folder_left(scratch), 'no private folder left after a stopped reading');
trail = evalc('try, lpstage_read(bad); catch, end');
check(~isempty(strfind(trail, 'rdmps : ')) && ~isempty(strfind(trail, 'STATUS NONZERO')), ...
      'the reason is on the console');

% Calls that never reach the module.
cases = {
  'a missing file',   'lpstage:nofile', {[work '/none.mps']},  'cannot read';
  'a folder',         'lpstage:nofile', {work},                'it is a folder';
  'no argument',      'lpstage:usage',  {},                    'usage';
  'a number',         'lpstage:usage',  {3},                   'usage';
};
for k = 1:size(cases, 1)
  [id, message] = error_of(cases{k, 3}{:});
  check(strcmp(id, cases{k, 2}) && ~isempty(strfind(message, cases{k, 4})) && no_folder_left(scratch), ...
        [cases{k, 1} ': ' cases{k, 2}]);
end
[id, message] = error_of([work '/none.mps']);
check(~isempty(strfind(message, [work '/none.mps'])), 'a missing file is named');

% A relative name is the file under the current folder, never one that
% Octave's fopen would find on the load path.
addpath([fixtures '/netlib']);
cd(work);
[id, message] = error_of('afiro.mps');
cd(here);
rmpath([fixtures '/netlib']);
check(strcmp(id, 'lpstage:nofile') && no_folder_left(scratch), 'a file on the load path only: lpstage:nofile');

confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
