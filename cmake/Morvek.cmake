# Shared build settings for the project's own targets.

# A fused multiply-add changes float results and so state hashes.
add_compile_options(-ffp-contract=off -fno-fast-math)
# g++ collects its garbage less often than by default: most compiles are
# large batches, and each collection costs time without changing a byte of the
# output. The largest compile (a test batch) then peaks at about 1.7 GB
# instead of 1.5; a larger heap size saves a little more and needs 2 GB.
option(MORVEK_GCC_LAZY_GC "Let g++ collect its garbage less often (faster compiles, more memory)" ON)
set(MORVEK_GCC_GC_PARAMS "--param=ggc-min-expand=200;--param=ggc-min-heapsize=393216"
    CACHE STRING "g++'s garbage-collector parameters used with MORVEK_GCC_LAZY_GC")
if(MORVEK_GCC_LAZY_GC AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(${MORVEK_GCC_GC_PARAMS})
endif()
# Source paths in __FILE__ and std::source_location are relative to the
# source folder, so objects do not depend on where the tree is checked out
# (test assertions expand __FILE__; the batched sources are included by
# absolute path).
add_compile_options("-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")

# A compiler cache when one is installed. Its folder and size are set here
# only; paths are hashed relative to the source folder, so two checkouts of
# the same tree share the cached objects. The depend mode takes a compile's
# headers from the compiler's own list (-MD), so a miss does not run the
# preprocessor once more first.
set(MORVEK_CCACHE_DIR "$ENV{HOME}/.cache/morvek-ccache" CACHE PATH "Folder of the compiler cache")
set(MORVEK_CCACHE_SIZE "20G" CACHE STRING "Largest size of the compiler cache")
find_program(MORVEK_CCACHE ccache)
if(MORVEK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_DIR=${MORVEK_CCACHE_DIR}
      CCACHE_MAXSIZE=${MORVEK_CCACHE_SIZE}
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${MORVEK_CCACHE})
endif()

# Prefer a fast linker.
find_program(MORVEK_MOLD mold)
find_program(MORVEK_LLD ld.lld)
if(MORVEK_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(MORVEK_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Sources per batch: larger batches parse the shared headers and instantiate
# the shared templates fewer times, at the cost of memory per compile and of a
# longer rebuild after one touched file. Sixteen sources per batch of a
# library compile in a fifth less time than eight (a rules batch peaks at
# about 1.2 GB).
set(MORVEK_UNITY_LIBRARY_BATCH 16 CACHE STRING "Sources per batch of a library")
# The interface library's batches are mostly its shared headers: forty-eight
# sources per batch compile in a sixth less time than twenty-four (about
# 1.9 GB at the peak).
set(MORVEK_UNITY_UI_BATCH 48 CACHE STRING "Sources per batch of the interface library")
# A test batch is mostly GoogleTest's and the shared headers' templates,
# instantiated once per batch: twenty-four test files per batch compile in a
# third less time than six (the largest batch peaks at about 2 GB; forty-eight
# would save a seventh more at nearly 3 GB). The sanitizer preset keeps twelve:
# its test programs are the last of its build, and their batches share out
# over more cores.
set(MORVEK_UNITY_TEST_BATCH 24 CACHE STRING "Sources per batch of a test program")
# A benchmark file is short and most of its batch is the headers it shares
# with the others (it has no precompiled header).
set(MORVEK_UNITY_BENCH_BATCH 12 CACHE STRING "Sources per batch of a benchmark program")

function(morvek_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wno-missing-field-initializers)
  if(MORVEK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# morvek_collect(OUT PATTERN DIRS RDIRS): the files matching PATTERN in DIRS
# (not recursive) and RDIRS (recursive), relative to the source folder.
function(morvek_collect out pattern dirs rdirs)
  set(files)
  foreach(dir ${dirs})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/${pattern})
    list(APPEND files ${found})
  endforeach()
  foreach(dir ${rdirs})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/${pattern})
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# morvek_skip_unity(LIST): the source files LIST names (a path from the source
# folder a line, `#` comments) are compiled outside the batches.
function(morvek_skip_unity list)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} skip REGEX "^[^#]")
  foreach(file ${skip})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# morvek_library(NAME DIRS dir... [RDIRS dir...] [EXCLUDE file...] [DEPS target...]
#                [BATCH n])
# One static library from every .cpp in DIRS (not recursive) and RDIRS
# (recursive), BATCH sources per batch (MORVEK_UNITY_LIBRARY_BATCH by
# default). A library without sources yet is an interface library.
function(morvek_library name)
  cmake_parse_arguments(A "" "BATCH" "DIRS;RDIRS;EXCLUDE;DEPS" ${ARGN})
  if(NOT A_BATCH)
    set(A_BATCH ${MORVEK_UNITY_LIBRARY_BATCH})
  endif()
  morvek_collect(sources "*.cpp" "${A_DIRS}" "${A_RDIRS}")
  foreach(ex ${A_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    # Sources are compiled a few at a time; those listed in cmake/unity-skip.txt
    # (it says why) on their own.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${A_BATCH})
    morvek_skip_unity(${CMAKE_SOURCE_DIR}/cmake/unity-skip.txt)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    morvek_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# morvek_test_code(TARGET [LEVEL flag])
# The flags of test code: optimised lightly in the optimised build (LEVEL,
# -O1 by default), with the warnings of the project.
function(morvek_test_code name)
  cmake_parse_arguments(A "" "LEVEL" "" ${ARGN})
  if(NOT A_LEVEL)
    set(A_LEVEL -O1)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    # g++ 12 reports string concatenations at -O1 as out of bounds.
    target_compile_options(${name} PRIVATE ${A_LEVEL} -Wno-array-bounds -Wno-stringop-overflow)
  endif()
  # The sanitizer pass builds its test code unoptimised (still instrumented):
  # optimising the checks costs most of its build.
  if(MORVEK_TEST_FLAGS)
    target_compile_options(${name} PRIVATE ${MORVEK_TEST_FLAGS})
  endif()
  morvek_warnings(${name})
endfunction()

# The environment of every test, from tests/environment.txt.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/environment.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/environment.txt MORVEK_TEST_ENVIRONMENT
  REGEX "^[A-Za-z_][A-Za-z0-9_]*=")

# morvek_discover_tests(TARGET [gtest_discover_tests options...])
# Each GoogleTest test of the program as a CTest case found when ctest runs,
# run in MORVEK_TEST_ENVIRONMENT. gtest_discover_tests cuts a property's list
# value into separate arguments, so the environment is set afterwards, by a
# script ctest reads after the discovery's, on the list of cases it found.
function(morvek_discover_tests name)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${ARGN}
    TEST_LIST ${name}_cases)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${script} "if(${name}_cases)\n  set_tests_properties(\${${name}_cases} PROPERTIES\n"
    "    ENVIRONMENT [==[${MORVEK_TEST_ENVIRONMENT}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# morvek_tests(NAME DIRS dir... [RDIRS dir...] DEPS target...)
# One GoogleTest program from every *_test.cpp in the folders; each test is
# its own CTest case so that ctest -j runs them in parallel.
function(morvek_tests name)
  if(NOT name IN_LIST MORVEK_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DIRS;RDIRS;DEPS" ${ARGN})
  morvek_collect(sources "*_test.cpp" "${A_DIRS}" "${A_RDIRS}")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Test files share their heavy headers (GoogleTest, the game record), so
  # they are compiled a few at a time. Helpers of a test file live in an
  # anonymous namespace and must not clash with those of another file; a
  # file listed in tests/unity-skip.txt is compiled on its own.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MORVEK_UNITY_TEST_BATCH})
  morvek_skip_unity(${CMAKE_SOURCE_DIR}/tests/unity-skip.txt)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} morvek_testlib morvek_test_main GTest::gmock)
  # Most of a test program's build is GoogleTest's headers and the code of its
  # assertions: the header is precompiled once for all of them (by
  # morvek_test_pch), and the test code itself is optimised only as far as -Og
  # goes (a seventh less compiling than -O1; the code under test keeps its
  # libraries' flags, and the fixtures that the benchmarks share keep -O1).
  target_precompile_headers(${name} REUSE_FROM morvek_test_pch)
  morvek_test_code(${name} LEVEL -Og)
  # A parameterised case is named by its suite's name generator alone: the
  # printed parameter (bytes of a struct, pointers among them) would change
  # the name with every build, and ctest's cost record could not follow it.
  # Each test runs in a fork of the program, which its client starts once as
  # a server (tests/support/test_client.cpp): a test no longer pays for loading
  # the program's libraries and the GL driver. The sanitizer builds start
  # each test afresh.
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR $<TARGET_FILE:morvek_test_client>)
    add_dependencies(${name} morvek_test_client)
  endif()
  morvek_discover_tests(${name} NO_PRETTY_VALUES)
endfunction()

# morvek_bench(NAME DIRS dir... [RDIRS dir...] DEPS target...)
# One Google Benchmark program from every *_bench.cpp in the folders.
function(morvek_bench name)
  if(NOT MORVEK_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DIRS;RDIRS;DEPS" ${ARGN})
  morvek_collect(sources "*_bench.cpp" "${A_DIRS}" "${A_RDIRS}")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Batched (tests/unity-skip.txt applies to them too); each benchmark's code
  # is optimised as the libraries are.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MORVEK_UNITY_BENCH_BATCH})
  morvek_skip_unity(${CMAKE_SOURCE_DIR}/tests/unity-skip.txt)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark morvek_bench_main)
  morvek_warnings(${name})
endfunction()
