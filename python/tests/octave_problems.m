## octave_problems (folder): random problems of the nine modules, solved by
## the Octave modules, each input and result written to folder/case_NNN as
## raw bytes (name.bin, column-major) with its class and size (name.shape),
## so that the Python module can be compared with them bit for bit.
function octave_problems (folder)
  rand ("state", 7); randn ("state", 7);
  k = 0;
  ## lse_combine: folds and pairs, with -Inf and values far apart.
  for t = 1:6
    x = [randn(1, 40) * 10^(t - 3), -Inf, -1e300];
    y = randn (1, numel (x)) * 50;
    k = put_case (folder, k, "lse_combine", 1, {x}, {lse_combine(x)});
    k = put_case (folder, k, "lse_combine", 1, {x, y}, {lse_combine(x, y)});
    k = put_case (folder, k, "lse_combine", 1, {x, y(1)}, {lse_combine(x, y(1))});
  endfor
  ## allele_cost and allele_slope over shapes with and without isSame.
  shapes = [50 2 1 1 1; 200 3 2 3 0; 31 1 4 4 1; 120 2 3 1 0];
  for s = 1:rows (shapes)
    a = num2cell (shapes(s, :));
    [X, g, coef, W, P] = allele_problem (a{:});
    args = {X, g, coef, W, P};
    k = put_case (folder, k, "allele_cost", 1, args, {allele_cost(args{:})});
    [gr, H] = allele_slope (args{:});
    k = put_case (folder, k, "allele_slope", 2, args, {gr, H});
  endfor
  ## hmm_smooth and hmm_decode, K = 2 and 4, both modes.
  for c = 1:4
    n = 2 + c; T = 30 * c; K = 2 + 2 * (c > 2);
    Em = rand (n, T); St = double (rand (n, K * n) > 0.5) .* rand (n, K * n);
    Ev = rand (T - 1, K);
    flag = mod (c, 2);
    if (flag)
      Em = log (Em); Ev = log (Ev);
    endif
    args = {Em, St, Ev, n, T, flag};
    [post, logZ, alpha, beta] = hmm_smooth (args{:});
    k = put_case (folder, k, "hmm_smooth", 4, args, {post, logZ, alpha, beta});
    [path, score] = hmm_decode (args{:});
    k = put_case (folder, k, "hmm_decode", 2, args, {path, score});
  endfor
  ## Files: a table written with '%.17g ' and read back in slices; a 0/1
  ## table packed and sliced.
  M = randn (40, 12) .* 10 .^ randi ([-20 20], 40, 12);
  M(3, 4) = -0; M(5, 6) = Inf; M(7, 8) = -Inf;
  name = fullfile (folder, "table.txt");
  text_dump (M, name, "%.17g ");
  k = put_case (folder, k, "text_dump", 0, {M, "table.txt", "%.17g "}, {});
  rows = [1 2 2 9 40]; cols = [1 3 4 4 12];
  k = put_case (folder, k, "text_slice", 1, {"table.txt", rows, cols}, {text_slice(name, rows, cols)});
  B = double (rand (25, 70) > 0.5);
  bits = fullfile (folder, "bits.txt");
  text_dump (B, bits, " %d");
  [Pk, R, C] = text_to_bits (bits);
  k = put_case (folder, k, "text_to_bits", 3, {"bits.txt"}, {Pk, R, C});
  k = put_case (folder, k, "bits_slice", 1, {Pk, [25 1 3 3], [70 1 8 9 64]}, ...
                {bits_slice(Pk, [25 1 3 3], [70 1 8 9 64])});
  ## Genotype files: a .bed of 5 samples x 3 SNPs (random bytes: every
  ## call kind) and a VCF of 3 samples.
  stem = fullfile (folder, "g");
  fid = fopen ([stem ".bed"], "w"); fwrite (fid, [108 27 1 randi([0 255], 1, 6)]); fclose (fid);
  fid = fopen ([stem ".fam"], "w"); fprintf (fid, "f i%d 0 0 0 -9\n", 1:5); fclose (fid);
  fid = fopen ([stem ".bim"], "w"); fprintf (fid, "1 s%d 0 %d A C\n", [1:3; 1:3]); fclose (fid);
  [nS, nV] = bed_info ([stem ".bed"]);
  k = put_case (folder, k, "bed_info", 2, {"g.bed"}, {nS, nV});
  k = put_case (folder, k, "bed_slice", 1, {"g.bed", [5 1 1 3], [3 1 2]}, ...
                {bed_slice([stem ".bed"], [5 1 1 3], [3 1 2])});
  k = put_case (folder, k, "bed_slice", 1, {"g.bed", [2 4], [2 2], "A2"}, ...
                {bed_slice([stem ".bed"], [2 4], [2 2], "A2")});
  v = fullfile (folder, "g.vcf");
  fid = fopen (v, "w");
  fprintf (fid, "##fileformat=VCFv4.2\n##contig=<ID=1>\n");
  fprintf (fid, "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n");
  fprintf (fid, "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\tc\n");
  fprintf (fid, "1\t5\t.\tA\tG\t.\t.\t.\tGT\t0/1\t1|1\t./0\n1\t9\t.\tC\tT\t.\t.\t.\tGT\t1\t0/0\t0/1\n");
  fclose (fid);
  k = put_case (folder, k, "vcf_slice", 1, {"g.vcf", [3 1 2], [2 1 2]}, {vcf_slice(v, [3 1 2], [2 1 2])});
endfunction

function k = put_case (folder, k, module, nargout, ins, outs)
  k += 1;
  d = fullfile (folder, sprintf ("case_%03d", k));
  mkdir (d);
  fid = fopen (fullfile (d, "call.txt"), "w");
  fprintf (fid, "%s %d\n", module, nargout);
  fclose (fid);
  for i = 1:numel (ins)
    put (d, sprintf ("in%d", i), ins{i});
  endfor
  for i = 1:numel (outs)
    put (d, sprintf ("out%d", i), outs{i});
  endfor
endfunction

function put (d, tag, v)
  if (isstruct (v))
    f = fieldnames (v);
    for i = 1:numel (f)
      put (d, [tag "." f{i}], v.(f{i}));
    endfor
    return;
  endif
  fid = fopen (fullfile (d, [tag ".shape"]), "w");
  fprintf (fid, "%s", class (v)); fprintf (fid, " %d", size (v)); fprintf (fid, "\n");
  fclose (fid);
  fid = fopen (fullfile (d, [tag ".bin"]), "w");
  if (ischar (v))
    fwrite (fid, v, "char");
  else
    fwrite (fid, v, class (v));
  endif
  fclose (fid);
endfunction
