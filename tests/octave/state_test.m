% In one Octave session: every stopping input, each followed by a good
% reading, leaves the earlier file as it was and the next result exact.
fixtures = getenv('LPSTAGE_FIXTURES');
% Every scratch folder of this test lies in one, removed at the end.
work = tempname(); mkdir(work); setenv('TMPDIR', work);

afiro = [fixtures '/netlib/afiro.mps'];
root = scratch_root();
clean = scratch_root(afiro);
evalc('s = lpstage(clean);');
reference = file_bytes([clean '/tmp/default.mat']);

table = strsplit(fileread([fixtures '/bad/expected.tsv']), "\n");
for k = 2:numel(table)
  fields = strsplit(table{k}, "\t");
  if numel(fields) < 2, continue; end
  copyfile(afiro, [root '/tmp/in.mps']);
  evalc('s = lpstage(root);');
  copyfile([fixtures '/bad/' fields{1}], [root '/tmp/in.mps']);
  trail = evalc('s = lpstage(root);');
  check(s == -1 && ~isempty(strfind(trail, fields{2})), sprintf('%s stops with its message', fields{1}));
  check(isequal(file_bytes([root '/tmp/default.mat']), reference), sprintf('%s leaves the earlier file', fields{1}));
end
copyfile(afiro, [root '/tmp/in.mps']);
evalc('s = lpstage(root);');
check(s == 0 && isequal(file_bytes([root '/tmp/default.mat']), reference), 'a good reading after all of them');
confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
