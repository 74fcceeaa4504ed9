# The same sources as MATLAB modules, where MATLAB is installed.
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
foreach(m ${SNP_MODULES})
  matlab_add_mex(NAME matlab_${m} MODULE SRC ${CMAKE_SOURCE_DIR}/mex/${m}.cpp
                 OUTPUT_NAME ${m} LINK_TO ${SNP_KERNELS_${m}} ${matlab_libut})
  target_include_directories(matlab_${m} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(matlab_${m} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/matlab_mex)
endforeach()
