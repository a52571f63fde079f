% lpstage_read on compressed files: a .gz and a .bz2 give the LP of the plain
% file, and the private folder is removed.
fixtures = getenv('LPSTAGE_FIXTURES');
work = tempname(); mkdir(work);
scratch = [work '/scratch']; mkdir(scratch);
setenv('TMPDIR', scratch);

gz = [fixtures '/netlib/sc50b.mps.gz'];
root = [work '/root']; mkdir(root); mkdir([root '/tmp']);
gunzip(gz, root);
movefile([root '/sc50b.mps'], [root '/tmp/in.mps']);
evalc('s = lpstage(root);');
expected = load([root '/tmp/default.mat']);
bz2 = [work '/sc50b.mps.bz2'];
system(['bzip2 -c ' root '/tmp/in.mps > ' bz2]);

for file = {gz, bz2}
  lp = [];
  try
    evalc('lp = lpstage_read(file{1});');
  catch err
    disp(err.message);
  end
  same = isstruct(lp);
  for name = fieldnames(expected)'
    same = same && isequal(lp.(name{1}), expected.(name{1}));
  end
  check(same, [file{1} ': the LP of the plain file']);
  check(numel(dir(scratch)) == 2, [file{1} ': no private folder left']);
end

confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
