% The module in Octave: the shape of the call, the argument, the answer, the
% console trail, and state across calls.
fixtures = getenv('LPSTAGE_FIXTURES');
command = getenv('LPSTAGE_COMMAND');
% Every scratch folder of this test lies in one, removed at the end.
work = tempname(); mkdir(work); setenv('TMPDIR', work);

% The error's text; Octave puts "lpstage: " before the module's own.
function text = error_of(code, root)
  text = '';
  try
    eval(code);
  catch err
    text = regexprep(err.message, '^lpstage: ', '');
  end
end

% s = lpstage(root) with the console trail kept out of the test's output.
function s = staged(root)
  evalc('s = lpstage(root);');
end

afiro = [fixtures '/netlib/afiro.mps'];
root = scratch_root(afiro);

check(strcmp(error_of('s = lpstage();', root), 'lpstage requires 1 input arguments'), 'no input');
check(strcmp(error_of('s = lpstage(root, root);', root), 'lpstage requires 1 input arguments'), 'two inputs');
check(strcmp(error_of('lpstage(root, root);', root), 'lpstage requires 1 input arguments'), ...
      'inputs are checked before outputs');
check(strcmp(error_of('lpstage(root);', root), 'lpstage requires 1 output argument'), 'no output asked');
check(strcmp(error_of('[a, b] = lpstage(root);', root), 'lpstage requires 1 output argument'), 'two outputs');
check(strcmp(error_of('s = lpstage(repmat(''a'', 1, 101));', root), 'path length must be less than 100'), ...
      '101 characters');
check(~exist([root '/tmp/default.mat'], 'file'), 'nothing written by a refused call');

% A file given as the root: the reading stops as ever, and a warning says
% how a file is staged; a folder that stops gets no such warning.
lastwarn('');
trail = evalc('s = lpstage(afiro);');
[text, id] = lastwarn();
check(isequal(s, -1) && strcmp(id, 'lpstage:hint') && ~isempty(strfind(text, 'lpstage_read(file)')) && ...
      strncmp(trail, ' rdmps : cannot open input file', 31), 'a file as the root: a hint after the console');
lastwarn('');
evalc('s = lpstage(work);');
[text, id] = lastwarn();
check(isequal(s, -1) && isempty(id), 'a folder without tmp/in.mps: no hint');

trail = evalc('s = lpstage(root);');
check(isequal(s, 0) && isa(s, 'double') && isequal(size(s), [1 1]), 'status 0 as a 1-by-1 double');
check(strcmp(trail, [' NAME done  ROWS done  COLUMNS done  RHS done  RANGES done  BOUNDS done ' ...
                     ' reading done  lpstage done STATUS = 0']), 'the trail of a good reading');

% A root of exactly 100 characters.
long_root = [tempname() '/'];
long_root = scratch_root(afiro, [long_root repmat('r', 1, 100 - numel(long_root))]);
check(numel(long_root) == 100 && staged(long_root) == 0 && exist([long_root '/tmp/default.mat'], 'file'), ...
      '100 characters');

% A stopped reading: -1, and the earlier file stays.
before = file_bytes([root '/tmp/default.mat']);
f = fopen([root '/tmp/in.mps'], 'w'); fprintf(f, 'NAME\nROWS\n E  R1\nCOLUMNS\n'); fclose(f);
trail = evalc('s = lpstage(root);');
check(isequal(s, -1), 'status -1 for a stopped reading');
check(strcmp(trail, ' NAME done  No rows are kind N  Exactly one such row is required STATUS NONZERO'), ...
      'the trail of a stopped reading');
check(isequal(file_bytes([root '/tmp/default.mat']), before), 'the earlier file is untouched');

% The same bytes as the standalone command, also after other calls in this
% session: a larger problem, a stopped reading, clear lpstage.
big = scratch_root(); system(sprintf('gzip -dc %s/netlib/boeing1.mps.gz > %s/tmp/in.mps', fixtures, big));
check(staged(big) == 0, 'boeing1');
copyfile(afiro, [root '/tmp/in.mps']);
check(staged(root) == 0, 'afiro after boeing1 and a stopped reading');
fresh = scratch_root(afiro);
system(sprintf('%s %s > /dev/null', command, fresh));
check(isequal(file_bytes([root '/tmp/default.mat']), file_bytes([fresh '/tmp/default.mat'])), ...
      'same bytes as the standalone command in a fresh process');
clear lpstage
check(staged(root) == 0 && isequal(file_bytes([root '/tmp/default.mat']), file_bytes([fresh '/tmp/default.mat'])), ...
      'after clear lpstage');

% A root with blanks and non-ASCII bytes.
odd = scratch_root(afiro, [tempname() ' ä b']);
check(staged(odd) == 0 && exist([odd '/tmp/default.mat'], 'file'), 'a root with blanks and non-ASCII bytes');

% An empty argument reads "/tmp/in.mps" (unless someone left one there).
if ~exist('/tmp/in.mps', 'file')
  trail = evalc('s = lpstage(char(zeros(1, 0)));');
  check(s == -1 && ~isempty(strfind(trail, 'cannot open input file /tmp/in.mps ')), 'an empty argument');
end

% Every byte of the NAME line comes back as one character of its code, in
% Octave (its own encoding of them, turned back with unicode2native) and in
% scipy (read with uint16_codec="latin1").
bytes = setdiff(1:255, [10 13]);
name_root = scratch_root();
f = fopen([name_root '/tmp/in.mps'], 'w');
fwrite(f, ['NAME  ' char(bytes(1:74)) "\nROWS\n N  COST\nCOLUMNS\nRHS\nENDATA\n"]);
fclose(f);
check(staged(name_root) == 0, 'a NAME line of all bytes');
got = load([name_root '/tmp/default.mat']);
check(isequal(double(unicode2native(got.NAME, 'latin1')), [double('NAME  ') bytes(1:74)]), 'NAME bytes in Octave');
script = ['import scipy.io, sys; d = scipy.io.loadmat(sys.argv[1], uint16_codec="latin1"); ' ...
          'print(" ".join(str(ord(ch)) for ch in d["NAME"][0]))'];
[rc, out] = system(sprintf('/usr/bin/python3 -c ''%s'' %s/tmp/default.mat', script, name_root));
check(rc == 0 && isequal(str2num(out), [double('NAME  ') bytes(1:74)]), 'NAME bytes in scipy');

% What load gives back.
load([root '/tmp/default.mat']);
check(ischar(NAME) && isequal(size(NAME), [1 80]) && strncmp(NAME, 'NAME          AFIRO', 19), 'NAME');
check(issparse(A) && isequal(size(A), [27 51]) && nnz(A) == 102, 'A');
check(isequal(size(ifree), [0 1]) && BIG == 1e32, 'ifree and BIG');
confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
