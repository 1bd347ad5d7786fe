# ampora_library(<name> [EXCLUDE <regex>] [DEPS <targets...>] [QT])
# One static library per subsystem from every source file below the current
# folder. New files are picked up at build time, so adding a source never
# needs an edit here.
function(ampora_library name)
  cmake_parse_arguments(A "QT" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  set(cpp_srcs ${srcs})
  list(FILTER cpp_srcs INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT cpp_srcs)
    # Nothing to compile yet: a header-only library so that dependants link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

# ampora_test_suite(<folder> DEPS <targets...> [MAIN <file>] [QT])
# One GoogleTest executable from tests/<folder>/*.cpp, each test case
# registered with CTest. Without a main of its own the suite uses gtest_main.
function(ampora_test_suite folder)
  cmake_parse_arguments(A "QT" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/fuzz/")
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "${folder}")
  set(target ${tname}_tests)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(has_main FALSE)
  foreach(s ${srcs})
    if(s MATCHES "/test_main\\.cpp$")
      set(has_main TRUE)
    endif()
  endforeach()
  if(has_main)
    target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  if(A_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_compile_definitions(${target} PRIVATE
    AMPORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    AMPORA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    AMPORA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data")
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${tname};${A_LABELS}" TIMEOUT 300)
endfunction()

# ampora_fuzz_target(<name> <source> DEPS <targets...>)
# With clang and AMPORA_FUZZ a libFuzzer binary; otherwise a replay program
# that feeds the seed corpus and a fixed number of mutated inputs to the same
# entry point, run as an ordinary test.
function(ampora_fuzz_target name source)
  cmake_parse_arguments(A "" "CORPUS" "DEPS" ${ARGN})
  if(AMPORA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(fuzz_${name} ${source})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  else()
    add_executable(fuzz_${name} ${source} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
    add_test(NAME fuzz_replay_${name}
             COMMAND fuzz_${name} ${A_CORPUS})
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
endfunction()
