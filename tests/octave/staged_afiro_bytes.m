function bytes = staged_afiro_bytes(fixtures)
  % Stages the fixture afiro with the lpstage first on the path and gives
  % the MAT-file's bytes (empty when the reading stopped).
  root = scratch_root([fixtures '/netlib/afiro.mps']);
  evalc('s = lpstage(root);');
  bytes = [];
  if s == 0, bytes = file_bytes([root '/tmp/default.mat']); end
  rmdir(root, 's');
end
