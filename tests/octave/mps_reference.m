function ref = mps_reference(file, form)
  % The rows, columns and objective of an MPS file as the project's plain
  % reference reading (tests/python/mps_reference.py) takes them, apart from
  % lpstage's own: names as uint8 rows, the rows' bounds, the columns'
  % kinds, integer flags and costs, the objective's name and sense.
  script = fullfile(fileparts(mfilename('fullpath')), '..', 'python', 'mps_reference.py');
  [rc, out] = system(sprintf('/usr/bin/python3 ''%s'' ''%s'' %s', script, file, form));
  if rc ~= 0
    error('mps_reference: %s failed on %s: %s', script, file, out);
  end
  ref = struct('rownames', {{}}, 'rowkind', '', 'lower', [], 'upper', [], ...
               'colnames', {{}}, 'marker', [], 'integer', [], 'cost', [], 'objname', [], 'maximise', false);
  bytes = @(hex) uint8(hex2dec(reshape(hex, 2, [])'))';
  for line = strsplit(strtrim(out), "\n")
    f = strsplit(line{1}, "\t");
    switch f{1}
      case 'row'
        ref.rownames{end + 1, 1} = bytes(f{2});
        ref.rowkind(end + 1, 1) = f{3};
        ref.lower(end + 1, 1) = str2double(f{4});
        ref.upper(end + 1, 1) = str2double(f{5});
      case 'col'
        ref.colnames{end + 1, 1} = bytes(f{2});
        ref.marker(end + 1, 1) = strcmp(f{3}, 'marker');
        ref.integer(end + 1, 1) = str2double(f{4});
        ref.cost(end + 1, 1) = str2double(f{5});
      case 'objective'
        ref.objname = bytes(f{2});
        ref.maximise = strcmp(f{3}, 'max');
    end
  end
end
