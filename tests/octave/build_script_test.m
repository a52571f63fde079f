% build_lpstage.m builds both MEX files with Octave's mex; its lpstage
% writes the bytes this build's module writes, its lpstage_read reads afiro
% as this build's does, and help lpstage shows the help text.
fixtures = getenv('LPSTAGE_FIXTURES');
source = getenv('LPSTAGE_SOURCE');

reference = staged_afiro_bytes(fixtures);
reference_lp = read_afiro(fixtures);
outdir = tempname();
addpath(source);
build_lpstage(outdir);
addpath(outdir);
check(strcmp(which('lpstage'), fullfile(outdir, 'lpstage.mex')), 'the script''s module comes first on the path');
check(~isempty(strfind(evalc('help lpstage'), 'S = LPSTAGE(ROOT) reads ROOT/tmp/in.mps')), 'help lpstage shows the text');
check(isequal(staged_afiro_bytes(fixtures), reference), 'afiro: the same bytes as the CMake build''s module');
check(strcmp(which('lpstage_readmex'), fullfile(outdir, 'lpstage_readmex.mex')) && ...
      strcmp(which('lpstage_solution'), fullfile(outdir, 'lpstage_solution.m')), 'lpstage_readmex and lpstage_solution beside it');
check(isstruct(reference_lp) && isequal(read_afiro(fixtures), reference_lp), 'lpstage_read: afiro with names as the CMake build reads it');
rmdir(outdir, 's');
done_testing();
