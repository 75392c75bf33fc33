# Helpers shared by every area.

# fiscana_add_gtest(NAME <name> SOURCES <files...> [LIBS <targets...>] [ENV <VAR=value...>] [TIMEOUT <s>])
# Builds a GoogleTest program into build/tests and registers it with CTest under <name>,
# so that `ctest -R <area>_` selects an area's tests.
function(fiscana_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        BUILD_RPATH "${FISCANA_BIN_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  # Each test program keeps the embedded Firebird engine's lock and shared-memory files in a
  # folder of its own (its child processes inherit it): the engine names those files after the
  # database file's device and inode, which the file system hands on to the next file once a
  # test folder is removed, so programs running side by side would otherwise meet in them.
  set(lock_dir ${CMAKE_BINARY_DIR}/fblock/${T_NAME})
  file(MAKE_DIRECTORY ${lock_dir})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FISCANA_BIN=${FISCANA_BIN_DIR};FISCANA_SOURCE=${CMAKE_SOURCE_DIR};FISCANA_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp;FIREBIRD_LOCK=${lock_dir};${T_ENV}")
endfunction()

# fiscana_add_bench(NAME <name> SOURCES <files...> [LIBS <targets...>])
# A Google Benchmark program in build/bench; not run by CTest.
function(fiscana_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT FISCANA_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                        BUILD_RPATH "${FISCANA_BIN_DIR}")
endfunction()

# fiscana_add_server(NAME <Stem> SOURCES <files...> [LIBS <targets...>])
# An in-process server library build/bin/<Stem>.so (no "lib" prefix), found by ProgID "<Stem>.<Class>".
function(fiscana_add_server)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${S_NAME} MODULE ${S_SOURCES})
  target_link_libraries(${S_NAME} PRIVATE fiscana-com ${S_LIBS})
  set_target_properties(${S_NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${S_NAME}
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# fiscana_add_fuzz_target(NAME <name> SOURCES <entry files...> [LIBS <targets...>])
# Called from an area's fuzz/ folder. The entry (FISCANA_FUZZ_TARGET in fuzz/FuzzTarget.h)
# takes one input; its corpus is the folder <name>/ beside the call: seeds/ (small files made
# by the project's own writers), found/ (inputs of mended findings) and, where a finding is
# not mended yet, pending/ (kept for its fix, not replayed). With -DFISCANA_FUZZ=ON
# (clang) the target becomes the libFuzzer program build/fuzz/fuzz_<name>; in every build the
# same entry joins the fuzz_replay test, which replays both folders.
function(fiscana_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(srcs)
  foreach(s IN LISTS F_SOURCES)
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND srcs ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY FISCANA_FUZZ_SOURCES ${srcs})
  set_property(GLOBAL APPEND PROPERTY FISCANA_FUZZ_LIBS ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY FISCANA_FUZZ_CORPORA "${F_NAME}=${CMAKE_CURRENT_SOURCE_DIR}/${F_NAME}")
  if(FISCANA_FUZZ)
    set(t fuzz_${F_NAME})
    add_executable(${t} ${srcs} ${CMAKE_SOURCE_DIR}/fuzz/ScratchFile.cpp)
    target_compile_definitions(${t} PRIVATE FISCANA_LIBFUZZER)
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
    target_link_libraries(${t} PRIVATE ${F_LIBS} Threads::Threads)
    target_link_options(${t} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
                          BUILD_RPATH "${FISCANA_BIN_DIR}")
    add_dependencies(fuzz_targets ${t})
  endif()
endfunction()
