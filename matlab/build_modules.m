function build_modules (out_dir, form)
  % BUILD_MODULES  Build the modules with the host's own compiler command.
  %   BUILD_MODULES builds them into the folder of this file, beside the
  %   help files, so that one ADDPATH of that folder gives both.
  %   BUILD_MODULES(OUT_DIR) builds them into OUT_DIR (created if needed)
  %   and copies the help files there too.
  %   BUILD_MODULES(OUT_DIR, FORM) chooses the form in Octave: 'native'
  %   (the default: Octave's own .oct modules, which return their results
  %   without the copy Octave makes of every MEX result) or 'mex' (the .mex
  %   form, built from the same sources as MATLAB's). MATLAB builds the MEX
  %   form only.
  %
  %   Works in MATLAB (mex) and in GNU Octave (mkoctfile, or its mex), with
  %   the same numeric flags as the CMake build: no contraction into fused
  %   multiply-add, no fast-math, C++17. Each module exports only its entry
  %   points: an Octave .oct its installer, an Octave .mex mexFunction, by
  %   our export lists; in MATLAB mexFunction and the API version query of
  %   MATLAB's own version source, by the export list MATLAB's mex passes
  %   (a blanket hidden visibility would hide that query, so MATLAB gets
  %   none).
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
  is_octave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;
  if nargin < 2 || isempty (form)
    form = 'mex';
    if is_octave
      form = 'native';
    end
  end
  if ~any (strcmp (form, {'native', 'mex'})) || (~is_octave && strcmp (form, 'native'))
    error ('build_modules:badForm', 'FORM must be ''native'' (Octave only) or ''mex''');
  end

  modules = registry (root);
  % The numeric flags of every build path, from their one file.
  numeric = strtrim (fileread (fullfile (root, 'cmake', 'numeric_flags.txt')));
  flags = ['-std=c++17 ' numeric];
  % dladdr (core/vector_math.cpp) is in libdl before glibc 2.34, and
  % MATLAB's mex links with --no-undefined.
  base_libs = {};
  if isunix () && ~ismac ()
    base_libs = {'-ldl'};
  end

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
    libs = base_libs;
    if any (strcmp (modules(i).areas, 'files'))
      libs{end+1} = '-lz';  % gzip input of the readers
    end
    fprintf ('build_modules: %s\n', name);
    if is_octave
      old = getenv ('CXXFLAGS');
      setenv ('CXXFLAGS', [strtrim(mkoctfile ('-p', 'CXXFLAGS')) ' ' flags ...
                           ' -fvisibility=hidden -fvisibility-inlines-hidden -DSNP_HOST_OCTAVE']);
      cleanup = onCleanup (@() setenv ('CXXFLAGS', old));
      if strcmp (form, 'native')
        % One source for every module; its doc string is the help text
        % Octave shows for the help file.
        help_dir = ['build_modules_help/' name];
        write_help_string (fullfile (root, modules(i).help), fullfile (root, help_dir));
        built = ['build_modules_' name '.oct'];
        [out, status] = mkoctfile ('-I.', ['-I' help_dir], ['-DSNP_MODULE=' name], ...
                                   '-Wl,--version-script=cmake/oct_exports.map', '-o', built, ...
                                   'octave/module.cc', sources{2:end}, libs{:});
        remove_folder (fullfile (root, 'build_modules_help'));
        if status ~= 0
          error ('build_modules:failed', 'building %s failed:\n%s', name, out);
        end
        movefile (built, fullfile (out_dir, [name '.oct']), 'f');
      else
        built = ['build_modules_' name '.mex'];
        mex ('-I.', '-Wl,--version-script=cmake/mex_exports.map', '-o', built, sources{:}, libs{:});
        movefile (built, fullfile (out_dir, [name '.mex']), 'f');
      end
      clear cleanup;
    else
      % The interleaved complex API; mxGetPr is only read from real
      % double arrays. libut holds the interrupt query.
      mex ('-R2018a', '-I.', ['CXXFLAGS=$CXXFLAGS ' flags], '-outdir', out_dir, ...
           '-output', name, sources{:}, '-lut', libs{:});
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

function write_help_string (help_file, folder)
  % The help text as a C++ string literal: module_help.h in FOLDER.
  if ~exist (folder, 'dir')
    mkdir (folder);
  end
  text = get_help_text (help_file);
  fid = fopen (fullfile (folder, 'module_help.h'), 'w');
  fprintf (fid, 'R"snp_help(%s)snp_help"\n', text);
  fclose (fid);
end

function remove_folder (folder)
  if exist (folder, 'dir')
    confirm_recursive_rmdir (false, 'local');
    rmdir (folder, 's');
  end
end

function p = canonical (p)
  % The same folder named two ways compares equal.
  old = pwd ();
  cd (p);
  p = pwd ();
  cd (old);
end
