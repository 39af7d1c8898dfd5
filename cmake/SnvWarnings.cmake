# Warnings for the project's own code (JUCE is compiled without them).
add_library(snv_warnings INTERFACE)
target_compile_options(snv_warnings INTERFACE
    -Wall -Wextra -Wno-unused-parameter -Wno-sign-compare -Wno-missing-field-initializers)

# snv_add_library(name folder sources...): one static library per subsystem.
function(snv_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC snv_juce PRIVATE snv_warnings)
endfunction()

# snv_add_test(name sources... LIBS libs...): a GoogleTest executable under CTest.
function(snv_add_test name)
  cmake_parse_arguments(T "" "" "LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main snv_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
endfunction()
