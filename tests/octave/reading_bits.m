function bits = reading_bits(lp)
  % The struct lp as a cell of {field name, class, size, sparse?, data} rows
  % in field order, whose data are integers: a double's bits (so -0 and NaN
  % count), a sparse matrix's stored entries (rows, columns, bits) and nzmax,
  % a text's character codes, a cell's elements in the same way. Two
  % readings gave the same struct exactly when isequal holds for their bits.
  bits = {};
  if ~isstruct(lp), return; end
  names = fieldnames(lp);
  for k = 1:numel(names)
    bits(k, :) = [names(k) value_bits(lp.(names{k}))];
  end
end

function row = value_bits(a)
  if issparse(a)
    [i, j, v] = find(a);
    data = {int64([i j]), typecast(v(:), 'uint64'), nzmax(a)};
  elseif iscell(a)
    data = cellfun(@value_bits, a, 'UniformOutput', false);
  elseif isa(a, 'double')
    data = typecast(a(:), 'uint64');
  else
    data = double(a(:));
  end
  row = {class(a), size(a), issparse(a), data};
end
