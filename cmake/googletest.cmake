# GoogleTest from Debian's sources, built with the same compiler and flags as
# the project, so the native, sanitizer and Windows builds all link their own.
set(SORVANE_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${SORVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# A test program: one executable per folder of tests/, run by ctest (under
# Wine for the Windows build, through CMAKE_CROSSCOMPILING_EMULATOR).
# OWN_MAIN: the sources bring their own main (one that sets up a toolkit first).
function(sorvane_test name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE SORVANE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  sorvane_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SORVANE_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()
