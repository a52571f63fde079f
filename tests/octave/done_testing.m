function done_testing()
  % Ends a test script: exit status 1 when any check failed.
  global lpstage_failures
  if ~isempty(lpstage_failures) && lpstage_failures > 0
    exit(1);
  end
  exit(0);
end
