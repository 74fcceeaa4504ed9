# The same sources as MATLAB modules, where MATLAB is installed.
find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
if(NOT Matlab_FOUND)
  message(STATUS "MATLAB not found: MATLAB modules not built")
  return()
endif()
foreach(m ${SNP_PRESENT_MODULES})
  matlab_add_mex(NAME matlab_${m} MODULE SRC ${CMAKE_SOURCE_DIR}/modules/${m}.cpp
                 OUTPUT_NAME ${m} LINK_TO ${SNP_KERNELS})
  target_include_directories(matlab_${m} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(matlab_${m} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/matlab_mex)
endforeach()
