# The stand-in host and every module built against it, each entry point
# renamed mex_<name> so that all nine live in one test binary.
add_library(stand_in_host STATIC ${CMAKE_SOURCE_DIR}/mex/stand_in/stand_in_host.cpp)
target_include_directories(stand_in_host PUBLIC ${CMAKE_SOURCE_DIR} ${SNP_GENERATED_DIR})
target_compile_definitions(stand_in_host PUBLIC USE_STAND_IN_HOST)

set(SNP_STAND_IN_MODULES)
foreach(m ${SNP_MODULES})
  add_library(stand_in_${m} OBJECT ${CMAKE_SOURCE_DIR}/mex/${m}.cpp)
  target_include_directories(stand_in_${m} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(stand_in_${m} PRIVATE USE_STAND_IN_HOST mexFunction=mex_${m})
  list(APPEND SNP_STAND_IN_MODULES $<TARGET_OBJECTS:stand_in_${m}>)
endforeach()
add_library(stand_in_modules STATIC ${SNP_STAND_IN_MODULES})
target_link_libraries(stand_in_modules PUBLIC stand_in_host ${SNP_KERNELS})
set_target_properties(stand_in_modules PROPERTIES LINKER_LANGUAGE CXX)

