% The Octave package as a user installs it, into a private prefix so that
% the machine's packages stay untouched: pkg install, pkg load, the help
% texts, afiro staged with the bytes of this build's module and read by
% lpstage_read as this build reads it, pkg uninstall.
fixtures = getenv('LPSTAGE_FIXTURES');
tarball = getenv('LPSTAGE_PACKAGE');

reference = staged_afiro_bytes(fixtures);
reference_lp = read_afiro(fixtures);
machine_list = pkg('global_list');
machine_before = [];
if exist(machine_list, 'file'), machine_before = file_bytes(machine_list); end

prefix = tempname(); mkdir(prefix);
pkg('prefix', [prefix '/share'], [prefix '/lib']);
pkg('local_list', [prefix '/octave_packages']);
pkg('global_list', [prefix '/global_packages']);
pkg('install', '-local', tarball);
pkg('load', 'lpstage');
installed = which('lpstage');
check(strncmp(installed, prefix, numel(prefix)) && ~isempty(regexp(installed, 'lpstage\.mex$', 'once')), ...
      sprintf('pkg load puts the package''s module first: %s', installed));
check(~isempty(strfind(evalc('help lpstage'), 'S = LPSTAGE(ROOT) reads ROOT/tmp/in.mps')), 'help lpstage shows the text');
check(isequal(staged_afiro_bytes(fixtures), reference), 'afiro: the same bytes as the CMake build''s module');
for name = {'lpstage_readmex', 'lpstage_read', 'lpstage_solution'}
  check(strncmp(which(name{1}), prefix, numel(prefix)), sprintf('%s is the package''s: %s', name{1}, which(name{1})));
end
check(isstruct(reference_lp) && isequal(read_afiro(fixtures), reference_lp), 'lpstage_read: afiro with names as the CMake build reads it');
check(~isempty(strfind(evalc('help lpstage_read'), 'LP = LPSTAGE_READ(FILE)')) && ...
      ~isempty(strfind(evalc('help lpstage_solution'), 'SOL = LPSTAGE_SOLUTION(LP, X)')), ...
      'help lpstage_read and help lpstage_solution show the texts');

pkg('unload', 'lpstage');
pkg('uninstall', '-local', 'lpstage');
check(isempty(pkg('list')), 'pkg uninstall removes it');
check(isempty(dir([prefix '/share/lpstage*'])) && isempty(dir([prefix '/lib/lpstage*'])), 'and its folders');
machine_after = [];
if exist(machine_list, 'file'), machine_after = file_bytes(machine_list); end
check(isequal(machine_before, machine_after), 'the machine''s package list is untouched');
rmdir(prefix, 's');
done_testing();
