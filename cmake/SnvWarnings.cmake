# Warnings for the project's own code (JUCE is compiled without them).
add_library(snv_warnings INTERFACE)
target_compile_options(snv_warnings INTERFACE
    -Wall -Wextra -Wno-unused-parameter -Wno-sign-compare -Wno-missing-field-initializers)

# snv_add_library(name sources...): one static library per subsystem folder.
# A library that has no sources yet is an interface target, so the layers
# above can already link it.
function(snv_add_library name)
  if(ARGN)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC snv_juce PRIVATE snv_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE snv_juce)
  endif()
endfunction()

# snv_link_libraries(name deps...): the libraries a subsystem library builds on.
function(snv_link_libraries name)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# snv_add_test(name sources... LIBS libs... [PROPERTIES ...] [ISOLATED cases...]):
# a GoogleTest executable under CTest. ISOLATED names the cases that must
# start in a process of their own: they test what a process does first, or
# need the framework's state as a fresh process has it.
function(snv_add_test name)
  cmake_parse_arguments(T "" "" "LIBS;PROPERTIES;ISOLATED" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main snv_warnings)
  target_compile_definitions(${name} PRIVATE SNV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(SNV_SANITIZE)
    # A sanitized executable takes a second or more to start, longer than
    # most of its cases take to run: there the whole executable is one test,
    # started once, and the report names the failing cases.
    set(filter "")
    foreach(case ${T_ISOLATED})
      add_test(NAME ${name}.${case} COMMAND ${name} --gtest_filter=${case})
      set_tests_properties(${name}.${case} PROPERTIES COST 2000 ${T_PROPERTIES})
    endforeach()
    if(T_ISOLATED)
      list(JOIN T_ISOLATED ":" joined)
      set(filter "--gtest_filter=-${joined}")
    endif()
    add_test(NAME ${name} COMMAND ${name} ${filter})
    set_tests_properties(${name} PROPERTIES COST 2000 ${T_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
  endif()
endfunction()
