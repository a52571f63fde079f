function root = scratch_root(mps_file, root)
  % A new root folder with its tmp folder, for s = lpstage(root).
  %   scratch_root()                a new folder under a temporary name
  %   scratch_root(MPS_FILE)        the same, with MPS_FILE copied to ROOT/tmp/in.mps
  %   scratch_root(MPS_FILE, ROOT)  the folder ROOT ('' for no file)
  % The temporary names lie in TMPDIR: a test that sets it to a folder of its
  % own removes every root with that folder.
  if nargin < 2, root = tempname(); end
  mkdir([root '/tmp']);
  if nargin > 0 && ~isempty(mps_file), copyfile(mps_file, [root '/tmp/in.mps']); end
end
