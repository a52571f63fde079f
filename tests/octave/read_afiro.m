function lp = read_afiro(fixtures)
  % The fixture afiro read with names by the lpstage_read first on the path
  % (empty when the reading stopped).
  lp = [];
  try
    evalc('lp = lpstage_read([fixtures ''/netlib/afiro.mps''], ''names'', true);');
  catch
  end
end
