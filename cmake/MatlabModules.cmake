# The same sources as MATLAB modules, where MATLAB is installed (give
# -DMatlab_ROOT_DIR=... when CMake does not find it): build/matlab_mex/<name>
# with MATLAB's suffix, each help file and Contents.m beside them, and the
# same in the install folder (beside the Octave modules: each host loads
# only its own suffix).
find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
if(NOT Matlab_FOUND)
  message(STATUS "MATLAB not found: MATLAB modules not built")
  return()
endif()
# libut holds the interrupt query of mex/interrupt_probe.h.
find_library(matlab_libut NAMES ut libut
             PATHS ${Matlab_ROOT_DIR}/bin/glnxa64 ${Matlab_ROOT_DIR}/bin/maci64
                   ${Matlab_ROOT_DIR}/bin/maca64 ${Matlab_ROOT_DIR}/extern/lib/win64/microsoft
             NO_DEFAULT_PATH)
if(NOT matlab_libut)
  message(FATAL_ERROR "MATLAB found at ${Matlab_ROOT_DIR} but not its libut")
endif()
message(STATUS "MATLAB modules: ${Matlab_ROOT_DIR} (version ${Matlab_VERSION_STRING})")
set(SNP_MATLAB_MEX_OUT ${CMAKE_BINARY_DIR}/matlab_mex)
# MATLAB's headers and version source are not ours: our warnings (and
# -Werror) stay off them.
foreach(v c_mexapi_version.c cpp_mexapi_version.cpp)
  set_source_files_properties(${Matlab_ROOT_DIR}/extern/version/${v} PROPERTIES COMPILE_OPTIONS -w)
endforeach()
foreach(m ${SNP_MODULES})
  # R2018a: the interleaved complex API (ignored before that release).
  matlab_add_mex(NAME matlab_${m} MODULE R2018a SRC ${CMAKE_SOURCE_DIR}/mex/${m}.cpp
                 OUTPUT_NAME ${m} LINK_TO ${SNP_KERNELS_${m}} ${matlab_libut})
  target_include_directories(matlab_${m} PRIVATE ${CMAKE_SOURCE_DIR})
  target_include_directories(matlab_${m} SYSTEM PRIVATE ${Matlab_INCLUDE_DIRS})
  # MATLAB's export list keeps mexFunction and the version query of the
  # version source; a hidden default would hide the query.
  set_target_properties(matlab_${m} PROPERTIES
    CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF
    LIBRARY_OUTPUT_DIRECTORY ${SNP_MATLAB_MEX_OUT})
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # As MATLAB's mex links: an unresolved symbol fails here, not on load.
    target_link_options(matlab_${m} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS matlab_${m} LIBRARY DESTINATION .)
endforeach()
# Help beside the modules, in the build folder and the install folder (the
# Octave part installs the same files when it is built).
foreach(m ${SNP_MODULES})
  configure_file(${SNP_HELP_${m}} ${SNP_MATLAB_MEX_OUT}/${m}.m COPYONLY)
  if(NOT SNP_OCTAVE)
    install(FILES ${SNP_HELP_${m}} DESTINATION . RENAME ${m}.m)
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/matlab/Contents.m ${SNP_MATLAB_MEX_OUT}/Contents.m COPYONLY)
if(NOT SNP_OCTAVE)
  install(FILES ${CMAKE_SOURCE_DIR}/matlab/Contents.m DESTINATION .)
endif()
