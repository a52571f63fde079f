% Readings in sequence in one Octave session give what fresh processes give,
% on files that are not in the repository: small random LPs made here by
% tests/sequence_files.py (OBJSENSE MAX, long names, TAB-indented records,
% free records the fixed reading gives up on, files that stop), read in the
% random orders it writes, with fixed seeds.
python = getenv('LPSTAGE_PYTHON');
generator = [getenv('LPSTAGE_SOURCE') '/tests/sequence_files.py'];
work = tempname(); mkdir(work); setenv('TMPDIR', work);
for seed = [23 24 25]
  files = sprintf('%s/files%d', work, seed);
  [status, text] = system(sprintf('"%s" "%s" "%s" --seed %d --files 2 --sequences 3', python, generator, files, seed));
  if status ~= 0, error('sequence_generated_test: %s failed:\n%s', generator, text); end
  lines = strsplit(strtrim(fileread([files '/sequences.txt'])), "\n");
  sequences = cellfun(@(line) strcat([files '/'], strsplit(line, ' ')), lines, 'UniformOutput', false);
  printf('# seed %d\n', seed);
  check_sequences(sequences, {'read', 'names', 'root'}, sprintf('%s/seed%d', work, seed));
end
confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
