# Octave modules in two forms, each folder complete for addpath: the MEX
# form, build/mex/<name>.mex (the same sources MATLAB builds), and the
# Octave-native form, build/oct/<name>.oct, which returns its results
# without the copy Octave makes of every MEX result. Both compiled with
# mkoctfile's include flags, hidden visibility and -Bsymbolic, host symbols
# left for the loader.
if(NOT SNP_OCTAVE)
  return()
endif()
find_program(MKOCTFILE mkoctfile)
find_program(OCTAVE_CLI octave-cli)
if(NOT MKOCTFILE OR NOT OCTAVE_CLI)
  message(STATUS "Octave (mkoctfile, octave-cli) not found: Octave modules and tests skipped")
  set(SNP_OCTAVE OFF)
  return()
endif()
execute_process(COMMAND ${MKOCTFILE} -p INCFLAGS OUTPUT_VARIABLE octave_incflags
                OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(octave_incflags UNIX_COMMAND "${octave_incflags}")
set(OCTAVE_INCLUDE_DIRS)
foreach(flag ${octave_incflags})
  if(flag MATCHES "^-I(.*)")
    list(APPEND OCTAVE_INCLUDE_DIRS ${CMAKE_MATCH_1})
  endif()
endforeach()
message(STATUS "Octave modules: ${MKOCTFILE}, include ${OCTAVE_INCLUDE_DIRS}")

set(SNP_MEX_DIR ${CMAKE_BINARY_DIR}/mex)
foreach(m ${SNP_MODULES})
  add_library(octave_${m} MODULE ${CMAKE_SOURCE_DIR}/mex/${m}.cpp)
  target_include_directories(octave_${m} PRIVATE ${CMAKE_SOURCE_DIR} ${OCTAVE_INCLUDE_DIRS})
  target_compile_definitions(octave_${m} PRIVATE SNP_HOST_OCTAVE)
  target_link_libraries(octave_${m} PRIVATE ${SNP_KERNELS_${m}})
  target_link_options(octave_${m} PRIVATE -Wl,-Bsymbolic
                      -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/mex_exports.map)
  set_target_properties(octave_${m} PROPERTIES
    OUTPUT_NAME ${m} PREFIX "" SUFFIX ".mex"
    LIBRARY_OUTPUT_DIRECTORY ${SNP_MEX_DIR})
endforeach()

# The native form: one source, octave/module.cc, built once per module;
# its doc string is the help file's text, as help shows it for the MEX form.
set(SNP_OCT_DIR ${CMAKE_BINARY_DIR}/oct)
foreach(m ${SNP_MODULES})
  set(help_dir ${CMAKE_BINARY_DIR}/generated/octave_help/${m})
  add_custom_command(OUTPUT ${help_dir}/module_help.h
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${help_dir}
                     COMMAND sh ${CMAKE_SOURCE_DIR}/octave/help_string.sh ${SNP_HELP_${m}} ${help_dir}/module_help.h
                     DEPENDS ${SNP_HELP_${m}} ${CMAKE_SOURCE_DIR}/octave/help_string.sh)
  add_library(native_${m} MODULE ${CMAKE_SOURCE_DIR}/octave/module.cc ${help_dir}/module_help.h)
  target_include_directories(native_${m} PRIVATE ${CMAKE_SOURCE_DIR} ${help_dir})
  target_include_directories(native_${m} SYSTEM PRIVATE ${OCTAVE_INCLUDE_DIRS})
  target_compile_definitions(native_${m} PRIVATE SNP_HOST_OCTAVE SNP_MODULE=${m})
  target_link_libraries(native_${m} PRIVATE ${SNP_KERNELS_${m}})
  target_link_options(native_${m} PRIVATE -Wl,-Bsymbolic
                      -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/oct_exports.map)
  set_target_properties(native_${m} PROPERTIES
    OUTPUT_NAME ${m} PREFIX "" SUFFIX ".oct"
    LIBRARY_OUTPUT_DIRECTORY ${SNP_OCT_DIR})
  # What Octave loads: the install folder holds the native form.
  install(TARGETS native_${m} LIBRARY DESTINATION .)
endforeach()

# Each folder for addpath: each module's help file beside it, in the build
# folders as in the install folder. Contents.m lists them all for
# `help <folder>`.
file(STRINGS ${CMAKE_SOURCE_DIR}/matlab/functions.txt snp_m_functions REGEX "^[^#].*[.]m$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/matlab/functions.txt)
foreach(dir ${SNP_MEX_DIR} ${SNP_OCT_DIR})
  foreach(m ${SNP_MODULES})
    configure_file(${SNP_HELP_${m}} ${dir}/${m}.m COPYONLY)
  endforeach()
  # The functions written in the host language, listed in matlab/functions.txt.
  foreach(f ${snp_m_functions})
    configure_file(${CMAKE_SOURCE_DIR}/matlab/${f} ${dir}/${f} COPYONLY)
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/matlab/Contents.m)
    configure_file(${CMAKE_SOURCE_DIR}/matlab/Contents.m ${dir}/Contents.m COPYONLY)
  endif()
endforeach()
foreach(m ${SNP_MODULES})
  install(FILES ${SNP_HELP_${m}} DESTINATION . RENAME ${m}.m)
endforeach()
foreach(f ${snp_m_functions})
  install(FILES ${CMAKE_SOURCE_DIR}/matlab/${f} DESTINATION .)
endforeach()
if(EXISTS ${CMAKE_SOURCE_DIR}/matlab/Contents.m)
  install(FILES ${CMAKE_SOURCE_DIR}/matlab/Contents.m DESTINATION .)
endif()
