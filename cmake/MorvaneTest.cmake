# morvane_test(<name> SOURCES <files...> [LIBS <targets...>] [DEPENDS <targets...>])
# One QtTest executable run by CTest, headless, with settings and data folders
# redirected by the shared test entry (tests/support/testmain.h).
function(morvane_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE testsupport Qt5::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MORVANE_TEST_BIN_DIR})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MORVANE_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;MORVANE_BUILD_DIR=${CMAKE_BINARY_DIR};MORVANE_TEST_PLUGIN_DIR=${CMAKE_BINARY_DIR}/tests/plugins")
  if(MORVANE_SANITIZE)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:fast_unwind_on_malloc=0"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
endfunction()
