% Octave keeps no memory from a reading: once the struct read is cleared,
% the resident set (VmRSS of /proc/self/status) is back within 10 MB of
% what it was before the reading, and after all of them within 10 MB of
% what it was before the first: after a file at twice the default
% capacities (3.6M entries, gzipped, generated here by bench/generate_mps.py)
% and after the same file in free format with names of 40 characters
% (tests/free_format.py), which grows the long-name pool, the whole-line
% buffer and the column sort's work space. A figure, not a timing.
% The test runs with MALLOC_MMAP_THRESHOLD_ and MALLOC_TRIM_THRESHOLD_ set
% (tests/CMakeLists.txt), so that the C library gives back a freed large
% block at once: what stays is then held, not cached by malloc. The readings
% are without names: a cell of some 360,000 names that Octave itself made
% and cleared stays in its heap, with or without this module.
python = getenv('LPSTAGE_PYTHON');
source = getenv('LPSTAGE_SOURCE');
work = tempname(); mkdir(work);
fixed = [work '/twice.mps.gz'];
free = [work '/twice_free.mps.gz'];
run_or_fail = @(command) assert(system(command) == 0, 'rss_test: %s failed', command);
run_or_fail(sprintf(['"%s" "%s/bench/generate_mps.py" --rows 119998 --columns 240000 --entries 3600000 ' ...
                     '--free 6000 /proc/self/fd/1 | gzip -1 > "%s"'], python, source, fixed));
run_or_fail(sprintf('"%s" "%s/tests/free_format.py" "%s" "%s" --names long', python, source, fixed, free));

function kb = resident()
  % VmRSS of this process in kB.
  status = fileread('/proc/self/status');
  kb = str2double(regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end

% Both readers loaded and a first small reading done: what stays from here
% on is the reading's.
evalc('lp = lpstage_read([getenv(''LPSTAGE_FIXTURES'') ''/netlib/afiro.mps''], ''names'', true);');
clear lp
start = resident();
for file = {fixed, free}
  for again = 1:2
    before = resident();
    evalc('lp = lpstage_read(file{1});');
    read = size(lp.A, 1);
    clear lp
    after = resident();
    [~, name] = fileparts(file{1});
    check(read == 119998 && after - before <= 10 * 1024, ...
          sprintf('%s, reading %d: VmRSS %.1f MB before, %.1f MB after it, its struct cleared', ...
                  name, again, before / 1024, after / 1024));
  end
end
last = resident();
check(last - start <= 10 * 1024, sprintf('VmRSS %.1f MB before the four readings, %.1f MB after them', ...
                                         start / 1024, last / 1024));
confirm_recursive_rmdir(false);
rmdir(work, 's');
done_testing();
