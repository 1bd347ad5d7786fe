# ampora_library(<name> [EXCLUDE <regex>] [DEPS <targets...>] [QT])
# One static library per subsystem from every source file below the current
# folder. New files are picked up at build time, so adding a source never
# needs an edit here. EXCLUDE matches "/" followed by a source's path below
# the current folder.
function(ampora_library name)
  cmake_parse_arguments(A "QT" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(A_EXCLUDE)
    # Matched against the path below the library's folder (with a leading
    # "/"), never the absolute path: a checkout inside a folder that happens
    # to match would otherwise lose every source.
    set(kept)
    foreach(s ${srcs})
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${s})
      if(NOT "/${rel}" MATCHES "${A_EXCLUDE}")
        list(APPEND kept ${s})
      endif()
    endforeach()
    set(srcs ${kept})
  endif()
  set(cpp_srcs ${srcs})
  list(FILTER cpp_srcs INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT cpp_srcs)
    # Nothing to compile yet: an empty static library, so that dependants
    # link before the first source exists.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// intentionally empty\n")
    endif()
    list(APPEND srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  ampora_record_library(${name})
endfunction()

# ampora_record_library(<target>)
# Adds a product library (or the module) to the library graph that
# ampora_write_library_graph writes, with its folder below the source root.
function(ampora_record_library name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(TARGET ${name} PROPERTY AMPORA_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY AMPORA_LIBRARIES ${name})
endfunction()

# ampora_write_library_graph(<file>)
# Writes one line per recorded library: its name, its folder and the
# recorded libraries it links directly. The layering test reads it to check
# that the graph has no cycle and that every library links only libraries
# of the layers below it.
function(ampora_write_library_graph file)
  get_property(libraries GLOBAL PROPERTY AMPORA_LIBRARIES)
  set(text "")
  foreach(lib ${libraries})
    get_target_property(folder ${lib} AMPORA_FOLDER)
    get_target_property(links ${lib} LINK_LIBRARIES)
    set(line "${lib} ${folder}")
    if(links)
      foreach(dep ${links})
        if(dep IN_LIST libraries)
          string(APPEND line " ${dep}")
        endif()
      endforeach()
    endif()
    string(APPEND text "${line}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()

# ampora_test_suite(<folder> DEPS <targets...> [QT])
# Every tests/<folder>/**/<name>_test.cpp becomes its own GoogleTest program
# <folder>_<name>, so one suite that does not build never stops another.
# The other sources of the folder (fixtures, helpers, an optional
# test_main.cpp replacing gtest_main) form a support library linked into each
# program. Test data lives in tests/<folder>/data.
function(ampora_test_suite folder)
  cmake_parse_arguments(A "QT" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  set(tests ${srcs})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(support ${srcs})
  list(FILTER support EXCLUDE REGEX "_test\\.cpp$")
  if(NOT tests)
    return()
  endif()
  string(REPLACE "/" "_" tname "${folder}")
  set(definitions
    AMPORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    AMPORA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    AMPORA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data")

  set(main_lib GTest::gtest_main)
  set(support_lib)
  if(support)
    add_library(${tname}_test_support STATIC ${support})
    target_include_directories(${tname}_test_support PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${tname}_test_support PUBLIC ${A_DEPS} GTest::gtest GTest::gmock)
    target_compile_definitions(${tname}_test_support PRIVATE ${definitions})
    if(A_QT)
      set_target_properties(${tname}_test_support PROPERTIES AUTOMOC ON AUTORCC ON)
    endif()
    set(support_lib ${tname}_test_support)
    foreach(s ${support})
      if(s MATCHES "/test_main\\.cpp$")
        set(main_lib)
      endif()
    endforeach()
  endif()

  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    string(REGEX REPLACE "_test$" "" n ${n})
    set(target ${tname}_${n})
    add_executable(${target} ${t})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${support_lib} ${A_DEPS} GTest::gtest GTest::gmock ${main_lib})
    target_compile_definitions(${target} PRIVATE ${definitions})
    if(A_QT)
      set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
    endif()
    set(environment)
    if(AMPORA_SANITIZE STREQUAL "thread")
      # Qt, GLib, X11 and Mesa are not built with the sanitizer: their own
      # threads hand memory over through synchronisation it cannot see, and
      # the allocation and copy calls they make would be reported as races.
      # Only calls made from our (instrumented) code are checked.
      set(environment ENVIRONMENT "TSAN_OPTIONS=ignore_noninstrumented_modules=1")
    endif()
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${tname} TIMEOUT 300 ${environment})
    # A <name>_stress_test.cpp runs for seconds of real time: the label
    # "stress" beside the folder's lets a slow (sanitizer) run leave it out
    # with -LE stress. Set after discovery, from the list of the tests it
    # found: the discovery's own properties cannot carry a list.
    if(n MATCHES "_stress$")
      set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
      file(WRITE ${label_script}
        "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${tname};stress\")\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
    endif()
    # Programs that hold deadlines against outside processes they start (a
    # JACK server that comes late) run alone: beside the other tests on a
    # loaded two-core machine they would miss them for want of a core.
    if(target IN_LIST AMPORA_SERIAL_TEST_PROGRAMS)
      set(serial_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_serial.cmake)
      file(WRITE ${serial_script}
        "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES RUN_SERIAL TRUE)\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial_script})
    endif()
    list(APPEND suite_targets ${target})
  endforeach()
  # One target that builds the whole folder's programs.
  add_custom_target(${tname}_tests DEPENDS ${suite_targets})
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
