function check(ok, what)
  % Prints one test line; counts failures in the global lpstage_failures.
  global lpstage_failures
  if isempty(lpstage_failures), lpstage_failures = 0; end
  if ok
    printf('ok %s\n', what);
  else
    printf('FAIL %s\n', what);
    lpstage_failures = lpstage_failures + 1;
  end
end
