function [ok, why] = same_as_load(lp, loaded)
  % Whether the struct lp holds what load gave in loaded, bit for bit: the
  % same fields in the same order, each of the same class, shape and
  % sparsity, every double's bits (so -0 and NaN count) and every stored
  % entry of a sparse matrix, explicit zeros included. why names the first
  % difference.
  why = '';
  if ~isstruct(lp) || ~isequal(fieldnames(lp), fieldnames(loaded))
    why = 'the fields';
  end
  names = fieldnames(loaded);
  for k = 1:numel(names)
    if ~isempty(why), break; end
    a = lp.(names{k}); b = loaded.(names{k});
    if ~strcmp(class(a), class(b)) || ~isequal(size(a), size(b)) || issparse(a) ~= issparse(b)
      why = [names{k} ': class or shape'];
    elseif issparse(a)
      [ia, ja, va] = find(a); [ib, jb, vb] = find(b);
      if nnz(a) ~= nnz(b) || nzmax(a) ~= nzmax(b) || ~isequal([ia ja], [ib jb]) || ...
         ~isequal(typecast(va, 'uint64'), typecast(vb, 'uint64'))
        why = [names{k} ': entries'];
      end
    elseif isa(a, 'double')
      if ~isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'))
        why = [names{k} ': values'];
      end
    elseif ~isequal(double(a), double(b))
      why = [names{k} ': characters'];
    end
  end
  ok = isempty(why);
end
