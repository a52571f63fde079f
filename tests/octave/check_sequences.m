function check_sequences(sequences, readers, work)
  % Reads each sequence of files one after the other in this Octave session,
  % every file with each reader of one_reading in turn, and checks that each
  % reading gives what a fresh octave-cli gives reading that file alone: the
  % struct bit for bit, the console, the error, the root call's status and
  % MAT bytes. A fault that leaves state of one reading to the next (a sense,
  % a restart flag, a name pool, a count) shows as a difference. Scratch
  % roots and the fresh processes' results go under WORK.
  here = fileparts(mfilename('fullpath'));
  build = fileparts(which('lpstage_read'));
  fresh = containers.Map();
  for q = 1:numel(sequences)
    files = sequences{q};
    root = scratch_root('', sprintf('%s/sequence%d', work, q));
    for k = 1:numel(files)
      for reader = readers
        r = one_reading(reader{1}, files{k}, root);
        key = [reader{1} '|' files{k}];
        if ~isKey(fresh, key)
          fresh(key) = fresh_reading(reader{1}, files{k}, work, numel(fresh.keys()) + 1, build, here);
        end
        why = difference(r, fresh(key));
        [~, name, ext] = fileparts(files{k});
        what = sprintf('sequence %d, reading %d (%s%s, %s) as in a fresh process', q, k, name, ext, reader{1});
        if ~isempty(why), what = [what ': ' why]; end
        check(isempty(why), what);
      end
    end
  end
end

function r = fresh_reading(reader, file, work, number, build, here)
  % The reading done alone by a new octave-cli, saved and loaded back.
  root = scratch_root('', sprintf('%s/fresh%d', work, number));
  out = [root '/reading.bin'];
  script = sprintf(['addpath(''%s''); addpath(''%s''); r = one_reading(''%s'', ''%s'', ''%s''); ' ...
                    'save(''-binary'', ''%s'', ''r'');'], build, here, reader, file, root, out);
  [status, text] = system(sprintf('octave-cli --no-gui --norc --quiet --eval "%s" 2>&1', script));
  if status ~= 0 || ~exist(out, 'file')
    error('check_sequences: the fresh octave-cli failed on %s (%s):\n%s', file, reader, text);
  end
  saved = load(out);
  r = saved.r;
end

function why = difference(a, b)
  why = '';
  for field = {'error', 'status', 'lp', 'mat', 'console'}
    if ~isequaln(a.(field{1}), b.(field{1}))
      why = ['its ' field{1} ' differs'];
      if strcmp(field{1}, 'console')
        why = sprintf('%s:\n  here:  %s\n  fresh: %s', why, a.console, b.console);
      elseif strcmp(field{1}, 'lp') && size(a.lp, 2) == size(b.lp, 2) && size(a.lp, 1) == size(b.lp, 1)
        for k = 1:size(a.lp, 1)
          if ~isequal(a.lp(k, :), b.lp(k, :)), why = [why ' in ' a.lp{k, 1}]; break; end
        end
      end
      return
    end
  end
end
