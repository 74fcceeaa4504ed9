## Worked example: the nine modules on one simulated data set.
##   octave-cli -q -H examples/worked_example.m      (or: make demo)
##
## Individuals live on a 2-D map; each SNP's allele frequency varies
## logistically over the map. We write the genotype table to text, read it
## back in slices and as packed bits, place individuals on the map by Newton
## steps on the likelihood (place_individuals), and decode a state sequence
## with the HMM.
1;

function s = ifelse_str (c, a, b)
  if (c) s = a; else s = b; endif
endfunction

function t = say (fmt, varargin)
  printf (fmt, varargin{:});
  fflush (stdout);
  t = tic ();
endfunction

here = fileparts (mfilename ("fullpath"));
root = fileparts (here);
mexdir = fullfile (root, "build", "oct");
addpath (mexdir);
needed = {"lse_combine", "allele_cost", "allele_slope", "hmm_smooth", "hmm_decode", ...
          "text_slice", "text_to_bits", "bits_slice", "text_dump"};
missing = needed(cellfun (@(m) exist (m) != 3, needed));
if (! exist ("place_individuals", "file"))
  missing{end+1} = "place_individuals";
endif
if (! isempty (missing))
  error ("worked_example:missingModules", "modules not built in %s: %s", mexdir, ...
         strjoin (missing, ", "));
endif
rand ("seed", 20261222); randn ("seed", 20261222);
rand ("state", 20261222); randn ("state", 20261222);
work = tempname ();
mkdir (work);
cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (work, "s"));

nSnp = 3000; nInd = 40; nDim = 2;
printf ("Worked example: %d SNPs, %d individuals on a %d-D map\n\n", nSnp, nInd, nDim);

## 1. Simulate.
t = say ("[1/5] simulating genotypes ... ");
A = 1.2 * randn (nSnp, nDim);
B = 0.5 * randn (nSnp, 1);
truth = 2 * rand (nDim, nInd) - 1;
f = 1 ./ (1 + exp (-(A * truth + B)));            # nSnp x nInd
G = (rand (nSnp, nInd) < f) + (rand (nSnp, nInd) < f);
geno = G';                                          # one row per individual
printf ("done (%.2f s)\n", toc (t));

## 2. Matrix files.
t = say ("[2/5] writing and reading the genotype table ... ");
table = fullfile (work, "genotypes.txt");
text_dump (geno, table, " %d");
info = dir (table);
rows = sort (randperm (nInd, 5));
cols = sort (randperm (nSnp, 200));
slice = text_slice (table, rows, cols);
slice_ok = isequal (slice, geno(rows, cols));
carrier = double (geno > 0);
table01 = fullfile (work, "carriers.txt");
text_dump (carrier, table01, " %d");
[packed, R, C] = text_to_bits (table01);
back = bits_slice (packed, 1:R, 1:C);
bits_ok = isequal (double (back), carrier) && R == nInd && C == nSnp;
printf ("done (%.2f s)\n", toc (t));

## 3. Place individuals by Newton steps from a poor start (place_individuals:
##    a line search that never raises the cost, standard errors from the
##    inverse Hessian).
nPlace = 12;
t = say ("[3/5] placing %d individuals by Newton steps ... ", nPlace);
coef = struct ("A", A, "B", B);
start = [1.5; -1.5];
[placed, se, pinfo] = place_individuals (geno(1:nPlace, :), coef, "Start", start);
steps = [pinfo.iterations];
start_err = sqrt (sum ((start - truth(:, 1:nPlace)) .^ 2, 1));
err = sqrt (sum ((placed - truth(:, 1:nPlace)) .^ 2, 1));
within = mean (all (abs (placed - truth(:, 1:nPlace)) < 2 * se, 1));
monotone = all (arrayfun (@(s) all (diff (s.costs) <= 0), pinfo));
printf ("done (%.2f s)\n", toc (t));

## 4. Hidden Markov model: a 3-state sequence with a switch event.
t = say ("[4/5] decoding a 3-state sequence ... ");
n = 3; T = 5000;
r = 0.02 * ones (T - 1, 1);                         # switch probability per step
Ev = [1 - r, r / (n - 1)];                          # events: stay, switch to one other
St = [eye(n), 1 - eye(n)];                          # stay block, switch block
s = zeros (1, T); s(1) = randi (n);
for k = 2:T
  if (rand () < r(k - 1))
    others = setdiff (1:n, s(k - 1));
    s(k) = others(randi (n - 1));
  else
    s(k) = s(k - 1);
  endif
endfor
mu = [-1.5; 0; 1.5];
y = mu(s)' + randn (1, T);
Em = exp (-0.5 * (y - mu) .^ 2) / sqrt (2 * pi);     # n x T likelihoods
[path, score] = hmm_decode (Em, St, Ev, n, T);
[post, logZ, alpha] = hmm_smooth (Em, St, Ev, n, T);
[~, map_state] = max (post, [], 1);
viterbi_acc = mean (path + 1 == s);
posterior_acc = mean (map_state == s);
lse_check = abs (lse_combine (alpha(:, T)') - logZ);
printf ("done (%.2f s)\n", toc (t));

## 5. Log-sum-exp on the way.
t = say ("[5/5] log-sum-exp ... ");
tiny = [-1000 -1001 -1002];
lse = lse_combine (tiny);
printf ("done (%.2f s)\n\n", toc (t));

## Report.
printf ("%-44s %s\n", "Step", "Result");
printf ("%s\n", repmat ("-", 1, 78));
printf ("%-44s %.1f MB, %d x %d\n", "genotype table written (text_dump ' %d')", info.bytes / 1e6, nInd, nSnp);
printf ("%-44s %s\n", "text_slice of 5 rows x 200 columns", ifelse_str (slice_ok, "matches", "MISMATCH"));
printf ("%-44s %s (%d bytes for %d values)\n", "text_to_bits -> bits_slice round trip", ...
        ifelse_str (bits_ok, "matches", "MISMATCH"), numel (packed), R * C);
printf ("%-44s\n", "placement (Newton on allele_cost/allele_slope)");
printf ("    %-5s %-17s %-17s %-15s %-10s %-9s %s\n", "ind", "true", "placed", "se", "from dist", ...
        "distance", "steps");
for i = 1:nPlace
  printf ("    %-5d (%6.3f, %6.3f) (%6.3f, %6.3f) (%5.3f, %5.3f) %-10.3f %-9.4f %d\n", i, truth(:, i), ...
          placed(:, i), se(:, i), start_err(i), err(i), steps(i));
endfor
printf ("%-44s %.4f (median %.4f)\n", "mean distance to true location", mean (err), median (err));
printf ("%-44s %.0f %% (both coordinates within 2 SE)\n", "placed within their standard errors", 100 * within);
printf ("%-44s %s\n", "cost along every Newton run", ifelse_str (monotone, "never rises", "MISMATCH: rises"));
printf ("%-44s %.2f %%\n", "hmm_decode path accuracy", 100 * viterbi_acc);
printf ("%-44s %.2f %%\n", "hmm_smooth posterior-argmax accuracy", 100 * posterior_acc);
printf ("%-44s %.3f (best path %.3f)\n", "hmm_smooth logZ", logZ, score);
printf ("%-44s %.2e\n", "|lse_combine(alpha(:,T)) - logZ|", lse_check);
printf ("%-44s %.6f (naive log(sum(exp(x))) = %g)\n", "lse_combine([-1000 -1001 -1002])", lse, ...
        log (sum (exp (tiny))));

## The picture: true and placed locations on the map, and the decoded state
## path against the true one. gnuplot draws it headless straight into a PNG
## (its pngcairo terminal: no display, no Ghostscript); Octave measures the
## text with its own renderer, which needs a font (fonts-freefont-otf). The
## PNG goes where SNP_DEMO_PNG says (make demo: build/worked_example.png),
## else into the temporary folder.
png = getenv ("SNP_DEMO_PNG");
if (isempty (png))
  png = fullfile (tempdir (), "snp_kernels_worked_example.png");
endif
try
  if (! any (strcmp (available_graphics_toolkits (), "gnuplot")))
    error ("no gnuplot: install gnuplot-nox and fonts-freefont-otf");
  endif
  warning ("off", "Octave:gnuplot-graphics");
  warning ("off", "print:nogs");
  graphics_toolkit ("gnuplot");
  h = figure ("visible", "off", "position", [0 0 1100 480]);
  subplot (1, 2, 1);
  tx = truth(1, 1:nPlace); ty = truth(2, 1:nPlace);
  plot ([tx; placed(1, :)], [ty; placed(2, :)], "-", "color", [0.6 0.6 0.6]);
  hold on;
  ht = plot (tx, ty, "o", "markersize", 9, "linewidth", 2, "color", [0 0.45 0.74]);
  hp = plot (placed(1, :), placed(2, :), "x", "markersize", 10, "linewidth", 2, ...
             "color", [0.85 0.33 0.1]);
  hs = plot (start(1), start(2), "s", "markersize", 10, "linewidth", 2, "color", [0 0 0]);
  for i = 1:nPlace
    text (tx(i) + 0.04, ty(i) + 0.06, sprintf ("%d", i), "fontsize", 9);
  endfor
  hold off;
  axis ([-1.7 1.7 -1.7 1.7], "square");
  grid on;
  legend ([ht hp hs], {"true", "placed", "start"}, "location", "northwest");
  xlabel ("map x"); ylabel ("map y");
  title (sprintf ("%d individuals placed by Newton steps, mean error %.3f", nPlace, mean (err)));
  subplot (1, 2, 2);
  window = 1:min (T, 600);
  plot (window, s(window), "-", "linewidth", 3, "color", [0.6 0.6 0.6], ...
        window, path(window) + 1, "-", "linewidth", 1, "color", [0.85 0.33 0.1]);
  axis ([window(1) window(end) 0.5 n + 0.5]);
  set (gca (), "ytick", 1:n);
  legend ("true state", "decoded path + 1", "location", "northeast");
  xlabel ("position"); ylabel ("state");
  title (sprintf ("Decoded path, first %d of %d positions (%.1f %% right)", ...
                  numel (window), T, 100 * viterbi_acc));
  print (h, png, "-dpngcairo", "-r96");
  close (h);
  printf ("\nfigure: %s\n", png);
catch e
  printf ("\n(no figure: %s)\n", e.message);
end_try_catch
