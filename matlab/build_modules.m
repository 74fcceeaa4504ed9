function build_modules (out_dir)
  % BUILD_MODULES  Build the nine modules with the host's own MEX command.
  %   BUILD_MODULES builds them into the folder of this file, beside the
  %   help files, so that one ADDPATH of that folder gives both.
  %   BUILD_MODULES(OUT_DIR) builds them into OUT_DIR (created if needed)
  %   and copies the help files there too.
  %
  %   Works in MATLAB (mex) and in GNU Octave (mex, i.e. mkoctfile --mex),
  %   with the same numeric flags as the CMake build: no contraction into
  %   fused multiply-add, no fast-math, C++17, only mexFunction exported.
  %
  %   See also LSE_COMBINE, ALLELE_COST, HMM_SMOOTH, TEXT_SLICE.

  here = fileparts (mfilename ('fullpath'));
  root = fileparts (here);
  if nargin < 1 || isempty (out_dir)
    out_dir = here;
  end
  if ~exist (out_dir, 'dir')
    mkdir (out_dir);
  end

  % Module, then the kernel folders it is built with.
  modules = { ...
    'lse_combine',  {'core'}; ...
    'allele_cost',  {'core', 'model'}; ...
    'allele_slope', {'core', 'model'}; ...
    'hmm_smooth',   {'core', 'hmm'}; ...
    'hmm_decode',   {'core', 'hmm'}; ...
    'text_slice',   {'core', 'files'}; ...
    'text_to_bits', {'core', 'files'}; ...
    'bits_slice',   {'core', 'files'}; ...
    'text_dump',    {'core', 'files'}};

  flags = '-std=c++17 -ffp-contract=off -fno-fast-math -fvisibility=hidden -fvisibility-inlines-hidden';
  is_octave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;

  for i = 1:size (modules, 1)
    name = modules{i, 1};
    main_src = fullfile (root, 'modules', [name '.cpp']);
    if ~exist (main_src, 'file')
      fprintf ('build_modules: %s has no source here, skipped\n', name);
      continue;
    end
    sources = {main_src};
    for f = modules{i, 2}
      listing = dir (fullfile (root, f{1}, '*.cpp'));
      for k = 1:numel (listing)
        sources{end+1} = fullfile (root, f{1}, listing(k).name);
      end
    end
    fprintf ('build_modules: %s\n', name);
    if is_octave
      old = getenv ('CXXFLAGS');
      setenv ('CXXFLAGS', [strtrim(mkoctfile ('-p', 'CXXFLAGS')) ' ' flags ' -DSNP_HOST_OCTAVE']);
      cleanup = onCleanup (@() setenv ('CXXFLAGS', old));
      mex (['-I' root], ['-Wl,--version-script=' fullfile(root, 'cmake', 'mex_exports.map')], ...
           '-o', fullfile (out_dir, [name '.mex']), sources{:});
      clear cleanup;
    else
      mex (['-I' root], ['CXXFLAGS=$CXXFLAGS ' flags], '-outdir', out_dir, ...
           '-output', name, sources{:});
    end
    if ~strcmp (canonical (out_dir), canonical (here))
      copyfile (fullfile (here, [name '.m']), out_dir);
    end
  end
end

function p = canonical (p)
  % The same folder named two ways compares equal.
  old = pwd ();
  cd (p);
  p = pwd ();
  cd (old);
end
