# Octave modules: build/mex/<name>.mex, compiled with mkoctfile's include
# flags, hidden visibility and -Bsymbolic, host symbols left for the loader.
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
  install(TARGETS octave_${m} LIBRARY DESTINATION .)
endforeach()

# One folder for addpath: each module's help file beside its .mex, in the
# build folder as in the install folder.
# Contents.m lists them all for `help <folder>`.
foreach(m ${SNP_MODULES})
  configure_file(${SNP_HELP_${m}} ${SNP_MEX_DIR}/${m}.m COPYONLY)
  install(FILES ${SNP_HELP_${m}} DESTINATION . RENAME ${m}.m)
endforeach()
# The functions written in the host language, listed in matlab/functions.txt.
file(STRINGS ${CMAKE_SOURCE_DIR}/matlab/functions.txt snp_m_functions REGEX "^[^#].*[.]m$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/matlab/functions.txt)
foreach(f ${snp_m_functions})
  configure_file(${CMAKE_SOURCE_DIR}/matlab/${f} ${SNP_MEX_DIR}/${f} COPYONLY)
  install(FILES ${CMAKE_SOURCE_DIR}/matlab/${f} DESTINATION .)
endforeach()
if(EXISTS ${CMAKE_SOURCE_DIR}/matlab/Contents.m)
  configure_file(${CMAKE_SOURCE_DIR}/matlab/Contents.m ${SNP_MEX_DIR}/Contents.m COPYONLY)
  install(FILES ${CMAKE_SOURCE_DIR}/matlab/Contents.m DESTINATION .)
endif()
