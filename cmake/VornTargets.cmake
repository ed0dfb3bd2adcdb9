# Libraries, test suites and benchmarks are made from the sources found in their folders, so a new
# file needs no edit here. A library whose folders are still empty is an interface target, so that
# the layers above can already name it.

function(vorn_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# A program linked as the game ships: in the release build, optimised across all of its files.
function(vorn_link_as_shipped target)
  set_target_properties(${target} PROPERTIES VORN_AS_SHIPPED ON)
endfunction()

# What every test needs around it, however ctest is started: the headless drivers and the
# sanitizers' settings (their suppressions live with the tests).
set(VORN_TEST_ENVIRONMENT SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy)
if(VORN_SANITIZE)
  list(APPEND VORN_TEST_ENVIRONMENT ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
endif()
if(VORN_TSAN)
  list(APPEND VORN_TEST_ENVIRONMENT
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp)
endif()

# One GoogleTest executable per folder of tests/, every test carrying the folder's CTest label but
# the replays of the fuzz corpora (FuzzCorpus.*), which carry the data label whichever suite holds
# their entries. The environment goes in front of the program (through env), for its discovery and
# its tests.
function(vorn_add_test_suite name)
  cmake_parse_arguments(ARG "" "LABEL" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${VORN_TEST_ENVIRONMENT}")
  gtest_discover_tests(${name}
    TEST_FILTER "-FuzzCorpus.*"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "VORN_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name}
    TEST_FILTER "FuzzCorpus.*"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS data ENVIRONMENT "VORN_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# One Google Benchmark executable per source file of bench/.
function(vorn_add_benchmark file)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  get_filename_component(stem ${file} NAME_WE)
  add_executable(bench_${stem} ${file})
  target_link_libraries(bench_${stem} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
