## A = hmm_step_matrix (St, Ev, t, n)
## The n x n step probabilities between positions t and t+1 of an HMM
## chain: the product over event kinds k of Ev(t,k)^w, where w is the
## weight of kind k in the structure St, taken only where w is positive.
## Independent of the modules: a reference for the tests.
function A = hmm_step_matrix (St, Ev, t, n)
  A = ones (n);
  for k = 1:columns (Ev)
    W = St(:, (k-1)*n+1:k*n);
    use = W > 0;
    A(use) .*= Ev(t, k) .^ W(use);
  endfor
endfunction
