## same = same_bits (placed, serial): true when the parallel locations have
## the serial run's size and every one of its bits.
function same = same_bits (placed, serial)
  same = isequal (size (placed), size (serial)) ...
         && all (typecast (placed(:), "uint64") == typecast (serial(:), "uint64"));
endfunction
