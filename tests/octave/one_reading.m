function r = one_reading(reader, file, root)
  % One reading of FILE, as plain data that save and load keep exactly:
  %   reader 'read'   lp = lpstage_read(file)
  %          'names'  lp = lpstage_read(file, 'names', true)
  %          'free'   lp = lpstage_read(file, 'format', 'free')
  %          'root'   s = lpstage(root), FILE copied to ROOT/tmp/in.mps
  % r.console is what the console showed (ROOT written as ROOT), r.error the
  % identifier and message of a stop, r.lp the bits of the struct read
  % (reading_bits), r.status the root call's status and r.mat the bytes of
  % the default.mat it wrote.
  r = struct('console', '', 'error', '', 'lp', {{}}, 'status', NaN, 'mat', uint8([]));
  if strcmp(reader, 'root')
    copyfile(file, [root '/tmp/in.mps']);
    r.console = strrep(evalc('s = lpstage(root);'), root, 'ROOT');
    r.status = s;
    if s == 0, r.mat = file_bytes([root '/tmp/default.mat']); end
    return
  end
  options = struct('read', {{}}, 'names', {{'names', true}}, 'free', {{'format', 'free'}}).(reader);
  lp = [];
  err = [];
  r.console = evalc('try, lp = lpstage_read(file, options{:}); catch err, end');
  if ~isempty(err), r.error = [err.identifier ': ' err.message]; end
  r.lp = reading_bits(lp);
end
