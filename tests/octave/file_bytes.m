function bytes = file_bytes(path)
  % The bytes of a file, as a column of uint8.
  f = fopen(path, 'r'); bytes = fread(f, Inf, 'uint8=>uint8'); fclose(f);
end
