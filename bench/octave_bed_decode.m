## G = octave_bed_decode (bed, n, m, snps)
## A .bed decoder as users write it in Octave: fread of the SNP blocks
## (all at once, or one fseek/fread per SNP for a few), then a 256-entry
## lookup table of the four calls of each byte value. A1 counts, NaN
## missing.
function G = octave_bed_decode (bed, n, m, snps)
  block = ceil (n / 4);
  lut = [2 NaN 1 0];
  b = 0:255;
  quad = lut(1 + [bitand(b, 3); bitand(bitshift(b, -2), 3); bitand(bitshift(b, -4), 3); bitshift(b, -6)]);
  fid = fopen (bed, "r");
  if (numel (snps) == m)
    fseek (fid, 3, SEEK_SET);
    B = fread (fid, [block, m], "uint8=>double");
  else
    B = zeros (block, numel (snps));
    for j = 1:numel (snps)
      fseek (fid, 3 + (snps(j) - 1) * block, SEEK_SET);
      B(:, j) = fread (fid, block, "uint8=>double");
    endfor
  endif
  fclose (fid);
  G = reshape (quad(:, B + 1), 4 * block, []);
  G = G(1:n, :);
endfunction
