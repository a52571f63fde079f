function post_install (desc)
  % pkg install puts m-files in the package folder and the compiled module
  % in a folder per architecture. Octave shows a MEX file's help only from
  % an m-file of the same name beside it: move each such help file there.
  mexfiles = dir (fullfile (desc.archprefix, '*', '*.mex'));
  for k = 1:numel (mexfiles)
    [~, name] = fileparts (mexfiles(k).name);
    help_file = fullfile (desc.dir, [name '.m']);
    if exist (help_file, 'file')
      [ok, message] = movefile (help_file, mexfiles(k).folder);
      if ~ok
        error ('lpstage: cannot move %s beside its module: %s', help_file, message);
      end
    end
  end
end
