% Readings in sequence in one Octave session give what fresh processes give
% reading each file alone (check_sequences): after an OBJSENSE MAX file, a
% file that stops, a free file of long names, an automatic restart as free
% format and a file whose records all begin with a TAB, in lpstage_read
% (plain and with names) and in the root call.
fixtures = getenv('LPSTAGE_FIXTURES');
work = tempname(); mkdir(work); setenv('TMPDIR', work);
f = @(name) [fixtures '/' name];
afiro = f('netlib/afiro.mps');
maximise = f('names/objsense_max.mps');
long_free = f('names/long_names_free.mps');
restart = f('free/afiro.mps');
tabbed = f('free/tab_records.mps');

% Every file that stops, each followed by one that stages.
bad = dir(f('bad/*.mps'));
after_stops = {};
for k = 1:numel(bad)
  after_stops = [after_stops {f(['bad/' bad(k).name]), afiro}];
end

sequences = {
  {maximise, afiro}                                  % the sense of the file before
  {afiro, maximise, f('names/profit.mps'), f('netlib/sc50b.mps.gz'), maximise}
  after_stops
  {long_free, afiro, long_free, f('netlib/boeing1.mps.gz')}   % the long-name pool
  {restart, f('bad/no_objective.mps'), afiro, restart, maximise}    % the restart's flags
  {tabbed, f('bad/no_endata.mps'), afiro, tabbed, f('extended/duplicates.mps')}
};
check_sequences(sequences, {'read', 'names', 'root'}, work);

% The TAB file restarts as free format and reads as --format free reads it.
r = one_reading('read', tabbed, '');
check(isempty(r.error) && ~isempty(strfind(r.console, 'a TAB in column 1: not fixed-format MPS; reading')), ...
      'a file whose records all begin with a TAB is read again as free format');
check(isequal(r.lp, getfield(one_reading('free', tabbed, ''), 'lp')) && size(r.lp, 1) == 8, ...
      'and gives the LP its free reading gives');
confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
