% lpstage_read on compressed files: a .gz and a .bz2 give what load gives
% for the plain file, bit for bit, and nothing is left in the temporary
% folder.
fixtures = getenv('LPSTAGE_FIXTURES');
work = tempname(); mkdir(work);
scratch = [work '/scratch']; mkdir(scratch);
setenv('TMPDIR', scratch);

gz = [fixtures '/netlib/sc50b.mps.gz'];
root = [work '/root']; mkdir(root); mkdir([root '/tmp']);
% Not gunzip: it decompresses beside the fixture, in the source tree, where
% tests running at the same time find a file that is gone a moment later.
system(sprintf('gzip -dc %s > %s/tmp/in.mps', gz, root));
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
  [same, why] = same_as_load(lp, expected);
  check(same, [file{1} ': the LP of the plain file ' why]);
  check(numel(dir(scratch)) == 2, [file{1} ': nothing left in the temporary folder']);
end

confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
