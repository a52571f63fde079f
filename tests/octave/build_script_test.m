% build_lpstage.m builds the module with Octave's mex; it writes the bytes
% this build's module writes, and help lpstage shows the help text.
fixtures = getenv('LPSTAGE_FIXTURES');
source = getenv('LPSTAGE_SOURCE');

reference = staged_afiro_bytes(fixtures);
outdir = tempname();
addpath(source);
build_lpstage(outdir);
addpath(outdir);
check(strcmp(which('lpstage'), fullfile(outdir, 'lpstage.mex')), 'the script''s module comes first on the path');
check(~isempty(strfind(evalc('help lpstage'), 'S = LPSTAGE(ROOT) reads ROOT/tmp/in.mps')), 'help lpstage shows the text');
check(isequal(staged_afiro_bytes(fixtures), reference), 'afiro: the same bytes as the CMake build''s module');
rmdir(outdir, 's');
done_testing();
