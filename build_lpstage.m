function build_lpstage(outdir, scale)
% BUILD_LPSTAGE  Compile the lpstage module with mex, in MATLAB or Octave.
%
%   BUILD_LPSTAGE compiles the two MEX files from the C++ sources under src/
%   into the folder build-mex beside this file: lpstage (s = lpstage(root))
%   and lpstage_readmex (which lpstage_read calls), and copies the m-files
%   (src/mex/*.m: help texts, lpstage_read, lpstage_solution) next to them.
%   BUILD_LPSTAGE(OUTDIR) writes into OUTDIR. Then addpath(OUTDIR) and call
%   s = lpstage(root) or lp = lpstage_read(file).
%
%   BUILD_LPSTAGE(OUTDIR, SCALE) builds tables SCALE times the default
%   capacities (a whole number from 1 to 100), as CMake's LPSTAGE_SCALE.
%
%   Needs a C++20 compiler that mex is set up with, and the libraries the
%   module links (on Debian: zlib1g-dev, libbz2-dev).
%   Tested in Octave; untested in MATLAB.
top = fileparts(mfilename('fullpath'));
if nargin < 1, outdir = fullfile(top, 'build-mex'); end
if ~exist(outdir, 'dir'), mkdir(outdir); end
if nargin < 2, scale = 1; end

% Larger tables need the medium code model to address more than 2 GB.
flags = '-std=c++20 -O2';
if scale > 1
  flags = sprintf('%s -DLPSTAGE_SCALE=%d -mcmodel=medium', flags, scale);
end

% The libraries the module links.
libs = {'-lz', '-lbz2'};

% Every source but the entries goes into both MEX files; each MEX file NAME
% has its entry src/mex/entries/NAME.cpp.
sources = {};
for folder = {'lpstage', 'result', 'host', 'mex'}
  files = dir(fullfile(top, 'src', folder{1}, '*.cpp'));
  sources = [sources, fullfile(top, 'src', folder{1}, {files.name})];
end
include = ['-I' fullfile(top, 'src')];

for module = {'lpstage', 'lpstage_readmex'}
  entry = fullfile(top, 'src', 'mex', 'entries', [module{1} '.cpp']);
  if exist('OCTAVE_VERSION', 'builtin')
    % Octave's mex is mkoctfile --mex, which takes its flags from the environment.
    old_flags = getenv('CXXFLAGS');
    setenv('CXXFLAGS', flags);
    try
      mex(include, '-o', fullfile(outdir, [module{1} '.mex']), entry, sources{:}, libs{:});
    catch err
      setenv('CXXFLAGS', old_flags);
      rethrow(err);
    end
    setenv('CXXFLAGS', old_flags);
  else
    % MATLAB: the separate-complex API with 64-bit sizes; libut tells of a
    % pending Ctrl-C.
    mex('-R2017b', ['CXXFLAGS=$CXXFLAGS ' flags], include, '-outdir', outdir, ...
        '-output', module{1}, entry, sources{:}, libs{:}, '-lut');
  end
end

help_files = dir(fullfile(top, 'src', 'mex', '*.m'));
for k = 1:numel(help_files)
  copyfile(fullfile(top, 'src', 'mex', help_files(k).name), outdir);
end
fprintf('lpstage built in %s\n', outdir);
end
