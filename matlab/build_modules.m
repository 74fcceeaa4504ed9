function build_modules (out_dir)
  % BUILD_MODULES  Build the modules with the host's own MEX command.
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

  modules = registry (root);
  % The numeric flags of every build path, from their one file.
  numeric = strtrim (fileread (fullfile (root, 'cmake', 'numeric_flags.txt')));
  flags = ['-std=c++17 ' numeric ' -fvisibility=hidden -fvisibility-inlines-hidden'];
  is_octave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;

  % Octave's mex hands its options to a shell unquoted: every path given to
  % it is relative to the project folder and free of blanks, and each module
  % is built under a plain name there, then moved to OUT_DIR.
  old_dir = pwd ();
  back = onCleanup (@() cd (old_dir));
  out_dir = canonical (out_dir);
  cd (root);
  for i = 1:numel (modules)
    name = modules(i).name;
    sources = {['mex/' name '.cpp']};
    for f = modules(i).areas
      listing = dir (fullfile (f{1}, '*.cpp'));
      for k = 1:numel (listing)
        sources{end+1} = [f{1} '/' listing(k).name];
      end
    end
    fprintf ('build_modules: %s\n', name);
    if is_octave
      old = getenv ('CXXFLAGS');
      setenv ('CXXFLAGS', [strtrim(mkoctfile ('-p', 'CXXFLAGS')) ' ' flags ' -DSNP_HOST_OCTAVE']);
      cleanup = onCleanup (@() setenv ('CXXFLAGS', old));
      built = ['build_modules_' name '.mex'];
      mex ('-I.', '-Wl,--version-script=cmake/mex_exports.map', '-o', built, sources{:});
      clear cleanup;
      movefile (built, fullfile (out_dir, [name '.mex']), 'f');
    else
      mex ('-I.', ['CXXFLAGS=$CXXFLAGS ' flags], '-lut', '-outdir', out_dir, ...
           '-output', name, sources{:});
    end
    if ~strcmp (out_dir, canonical (here))
      copyfile (fullfile (root, modules(i).help), fullfile (out_dir, [name '.m']));
    end
  end
  if ~strcmp (out_dir, canonical (here)) && exist (fullfile (here, 'Contents.m'), 'file')
    copyfile (fullfile (here, 'Contents.m'), out_dir);
  end
  % The m-file functions of matlab/functions.txt go along too.
  if ~strcmp (out_dir, canonical (here)) && exist (fullfile (here, 'functions.txt'), 'file')
    for line = strsplit (fileread (fullfile (here, 'functions.txt')), sprintf ('\n'))
      f = strtrim (line{1});
      if ~isempty (f) && f(1) ~= '#'
        copyfile (fullfile (here, f), out_dir);
      end
    end
  end
end

function modules = registry (root)
  % The modules of calls/registry.txt: name, kernel areas, help file.
  text = fileread (fullfile (root, 'calls', 'registry.txt'));
  lines = regexp (text, '[^\n]*', 'match');
  modules = struct ('name', {}, 'areas', {}, 'help', {});
  for k = 1:numel (lines)
    words = regexp (strtrim (lines{k}), '\S+', 'match');
    if isempty (words) || words{1}(1) == '#'
      continue;
    end
    modules(end+1) = struct ('name', words{1}, 'areas', {regexp(words{2}, '[^,]+', 'match')}, ...
                             'help', words{3});
    if ~exist (fullfile (root, 'mex', [words{1} '.cpp']), 'file')
      error ('build_modules:noSource', 'module %s is listed in calls/registry.txt but mex/%s.cpp is missing', ...
             words{1}, words{1});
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
