function lp = lpstage_read(file, varargin)
% LPSTAGE_READ  Read an MPS file into a struct holding its LP in equality form.
%
%   LP = LPSTAGE_READ(FILE) reads the MPS file FILE (fixed-column or free
%   format, plain, gzipped or bzip2ed) and returns its LP in equality form as
%   the struct LP, with these fields in this order:
%
%     NAME     1-by-80 char, the NAME line of the file
%     BIG      1e32, which stands for an infinite upper bound
%     A        sparse m-by-n constraint matrix
%     b        m-by-1 right-hand sides
%     c        n-by-1 costs
%     lbounds  n-by-1 lower bounds
%     ubounds  n-by-1 upper bounds (BIG: none)
%     ifree    2k-by-1: k pairs (free column, its split column), 1-based
%
%   These are the variables S = LPSTAGE(ROOT) writes for the same file, as
%   LOAD gives them. The LP is: minimise c'*x subject to A*x = b,
%   lbounds <= x <= ubounds; see HELP LPSTAGE for how rows, ranges and free
%   variables become columns.
%
%   LP = LPSTAGE_READ(FILE, 'format', F) reads FILE as F: 'auto' (the
%   default: fixed-column MPS, read again as free format when a data line
%   has text between the fixed fields), 'fixed' or 'free'.
%
%   LP = LPSTAGE_READ(FILE, 'bounds', 'standard') applies the bound types
%   MI, PL, BV, LI, UI and SC, which the default 'ignore' ignores (as
%   LPSTAGE does; a console line then counts them): BV bounds the column
%   by 0 and 1, LI and UI set its lower or upper bound, each marking the
%   column integer; SC sets the upper bound; PL removes the upper bound;
%   MI removes the lower bound (the column is split as a free one, or,
%   with an upper bound u, staged as u - x: colkind 4).
%
%   LP = LPSTAGE_READ(FILE, 'threads', N) reads with N threads (1: one); by
%   default LPSTAGE_THREADS when set, else the cores it may run on for a large
%   file. Every count gives the same LP.
%
%   LP = LPSTAGE_READ(FILE, 'names', true) adds the file's names and the way
%   back from the equality form to the file's variables:
%
%     rownames   m-by-1 cell, the name of each row of A
%     colnames   k-by-1 cell, the file's columns in the order of COLUMNS
%     objname    char, the objective row's name
%     objsense   -1 when the costs were negated (a PROFIT objective or
%                OBJSENSE MAX), else 1
%     objconstant  the objective's constant in the file's sense: minus the
%                objective row's RHS entry (0 when none), plus what an MI
%                column staged as u - x moves out of c
%     colkind    n-by-1, per column of A: 0 slack, 1 a column of the file,
%                2 the split column of a free variable, 3 a MARKER line's
%                column, 4 a column staged as colshift - x
%     colorigin  n-by-1: a slack's row (index in rownames); any other
%                column's index in colnames
%     colshift   n-by-1: u for a column of colkind 4, else 0
%     intcols    indices in colnames of the columns marked integer
%     sccols     indices in colnames of the semi-continuous (SC) columns
%
%   A name is the file's bytes less trailing blanks, one character per byte
%   with that byte's code, as NAME; unicode2native(name, 'latin1') gives the
%   bytes back. LPSTAGE_SOLUTION(LP, X) maps a solution X back to the file's
%   variables and rows.
%
%   FILE is any path, relative or absolute, of any length; it is read where
%   it is, with nothing written anywhere. The console shows the reading's
%   messages, as LPSTAGE does.
%
%   Errors, by identifier:
%     lpstage:stopped  the reading stopped: the message names FILE, and the
%                      console lines printed just above it give the reason
%     lpstage:nofile   FILE does not exist, is a folder or cannot be read
%     lpstage:usage    not called as LP = LPSTAGE_READ(FILE, OPTION, VALUE,
%                      ...) with a text FILE and the options above
%
%   Example:
%     lp = lpstage_read('examples/afiro/tmp/in.mps', 'names', true);
%     size(lp.A)
%
%   See also LPSTAGE, LPSTAGE_SOLUTION.

% The code runs unchanged in Octave and MATLAB: only functions both have.

if nargin < 1 || nargout > 1 || ~ischar(file) || isempty(file) || size(file, 1) ~= 1
  error('lpstage:usage', 'usage: lp = lpstage_read(file), with file a text');
end
if any(file == 0)
  error('lpstage:usage', 'lpstage_read: the file name holds a NUL character');
end
[format, names, bounds, threads] = options_of(varargin);
% The file is checked where the reading will open it: fopen alone would also
% find a relative name on the load path.
target = absolute_path(file);
if exist(target, 'dir') == 7
  error('lpstage:nofile', 'lpstage_read: cannot read %s: it is a folder', file);
end
[fid, why] = fopen(target, 'r');
if fid < 0
  error('lpstage:nofile', 'lpstage_read: cannot read %s: %s', file, why);
end
fclose(fid);

[s, lp] = lpstage_readmex(target, format, names, bounds, threads);
fprintf('\n');  % the module's console line has no line break of its own
if s ~= 0
  error('lpstage:stopped', ...
        'lpstage_read: the reading of %s stopped; the console lines above give the reason', file);
end
end

function [format, names, bounds, threads] = options_of(options)
format = 'auto';
names = false;
bounds = 'ignore';
threads = 0;
usage = ['usage: lp = lpstage_read(file, ''format'', ''auto''|''fixed''|''free'', ''names'', true|false, ' ...
         '''bounds'', ''ignore''|''standard'', ''threads'', N)'];
if mod(numel(options), 2) ~= 0
  error('lpstage:usage', usage);
end
for k = 1:2:numel(options)
  [option, value] = options{k:k + 1};
  if ~ischar(option) || size(option, 1) ~= 1
    error('lpstage:usage', usage);
  end
  switch lower(option)
    case 'format'
      if ~ischar(value) || ~any(strcmp(value, {'auto', 'fixed', 'free'}))
        error('lpstage:usage', usage);
      end
      format = value;
    case 'names'
      if ~(islogical(value) || isnumeric(value)) || ~isscalar(value) || ~isreal(value) || isnan(value)
        error('lpstage:usage', usage);
      end
      names = logical(value);
    case 'bounds'
      if ~ischar(value) || ~any(strcmp(value, {'ignore', 'standard'}))
        error('lpstage:usage', usage);
      end
      bounds = value;
    case 'threads'
      if ~isnumeric(value) || ~isscalar(value) || ~isreal(value) || ~(value >= 1 && value <= 256) ...
          || value ~= fix(value)
        error('lpstage:usage', usage);
      end
      threads = double(value);
    otherwise
      error('lpstage:usage', usage);
  end
end
end

function path = absolute_path(file)
if strncmp(file, '~/', 2)
  file = [getenv('HOME') file(2:end)];
end
if file(1) == '/' || (ispc && ~isempty(regexp(file, '^([A-Za-z]:)?[\\/]', 'once')))
  path = file;
else
  path = [pwd '/' file];
end
end
