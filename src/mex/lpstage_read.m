function lp = lpstage_read(file)
% LPSTAGE_READ  Read an MPS file into a struct holding its LP in equality form.
%
%   LP = LPSTAGE_READ(FILE) stages the fixed-column MPS file FILE with the
%   module lpstage and returns the eight variables of its result as the
%   fields of the struct LP, in this order:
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
%   The LP is: minimise c'*x subject to A*x = b, lbounds <= x <= ubounds;
%   see HELP LPSTAGE for how rows, ranges and free variables become columns.
%
%   FILE is any path, relative or absolute, of any length. It is read where
%   it is: LPSTAGE_READ makes a private folder ROOT of its own in TEMPDIR (or
%   in /tmp when TEMPDIR would give a ROOT longer than the module's 100
%   characters), links ROOT/tmp/in.mps to FILE (a symbolic link, not a copy),
%   calls S = LPSTAGE(ROOT) and loads ROOT/tmp/default.mat. The folder is
%   removed afterwards, also when the call fails. A compressed FILE (.gz,
%   .bz2) is read as far as the module itself reads it.
%
%   Errors, by identifier:
%     lpstage:stopped  the module answered -1: the message names FILE, and
%                      the console lines printed just above it (which call
%                      FILE ROOT/tmp/in.mps) give the reason
%     lpstage:nofile   FILE does not exist, is a folder or cannot be read
%     lpstage:root     no private folder could be made within 100 characters
%     lpstage:usage    not called as LP = LPSTAGE_READ(FILE) with a text FILE
%
%   Example:
%     lp = lpstage_read('examples/afiro/tmp/in.mps');
%     size(lp.A)
%
%   See also LPSTAGE.

% The code runs unchanged in Octave and MATLAB: only functions both have,
% and the Octave-only symlink behind a check.

if nargin ~= 1 || nargout > 1 || ~ischar(file) || isempty(file) || size(file, 1) ~= 1
  error('lpstage:usage', 'usage: lp = lpstage_read(file), with file a text');
end
% The file is checked where it will be linked from: fopen alone would also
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

root = private_root();
cleanup = onCleanup(@() remove_root(root));
link = [root '/tmp/in.mps'];
make_link(target, link);

s = lpstage(root);
fprintf('\n');  % the module's console line has no line break of its own
if s ~= 0
  error('lpstage:stopped', ...
        'lpstage_read: the reading of %s stopped; the console lines above give the reason (they call it %s)', ...
        file, link);
end
v = load([root '/tmp/default.mat']);
lp = struct('NAME', v.NAME, 'BIG', v.BIG, 'A', v.A, 'b', v.b, 'c', v.c, ...
            'lbounds', v.lbounds, 'ubounds', v.ubounds, 'ifree', v.ifree);
end

function root = private_root()
% A new folder with a tmp folder inside, its name short enough for lpstage.
limit = 100;
root = tempname();
if numel(root) > limit
  root = tempname('/tmp');
end
if numel(root) > limit
  error('lpstage:root', 'lpstage_read: no temporary folder of at most %d characters: %s', limit, root);
end
% mkdir also answers ok for a folder that exists: one that is there already
% is someone else's, never taken as ours.
if exist(root, 'dir') == 7
  error('lpstage:root', 'lpstage_read: the temporary folder %s exists already', root);
end
[ok, why] = mkdir(root);
if ok
  [ok, why] = mkdir([root '/tmp']);
  if ~ok
    rmdir(root);
  end
end
if ~ok
  error('lpstage:root', 'lpstage_read: cannot make the folder %s: %s', root, why);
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

function make_link(target, link)
if exist('OCTAVE_VERSION', 'builtin')
  [err, why] = symlink(target, link);
  ok = err == 0;
else
  quote = @(s) ['''' strrep(s, '''', '''"''"''') ''''];
  [err, why] = system(['ln -s ' quote(target) ' ' quote(link)]);
  ok = err == 0;
end
if ~ok
  error('lpstage:root', 'lpstage_read: cannot link %s to %s: %s', link, target, why);
end
end

function remove_root(root)
% Everything in root/tmp (the link, the result, a leftover temporary file),
% then the two folders; the linked file itself stays.
folder = [root '/tmp'];
entries = dir(folder);
for k = 1:numel(entries)
  if ~any(strcmp(entries(k).name, {'.', '..'}))
    delete([folder '/' entries(k).name]);
  end
end
[ok, why] = rmdir(folder);  %#ok
[ok, why] = rmdir(root);    %#ok
end
