## bounds = row_chunks (n_ind, parts): rows 1..n_ind cut into at most parts
## runs of consecutive rows, one [first last] per row of bounds (no empty run).
function bounds = row_chunks (n_ind, parts)
  edges = round (linspace (0, n_ind, parts + 1));
  bounds = [edges(1:end-1) + 1; edges(2:end)]';
  bounds = bounds(bounds(:, 2) >= bounds(:, 1), :);
endfunction
