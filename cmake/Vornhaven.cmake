# Helpers shared by every area's CMakeLists.txt.
include_guard(GLOBAL)
include(GoogleTest)
# The fuzzing compiles are custom commands, as the guest compiles are (cmake/GuestApps.cmake): the
# dependency file clang writes names the object as ninja does (-MT, relative to the build folder),
# so ninja reads it as it stands, and ninja makes the output's folder, without a CMake process
# before or after each compile.
cmake_policy(SET CMP0116 OLD)

# The CPU engine: the system's when it is 2.1 or newer, else the pinned copy that scripts/unicorn.sh unpacked.
set(VH_UNICORN_ROOT ${CMAKE_SOURCE_DIR}/third_party/unicorn-2.1.4)
if(NOT TARGET unicorn::unicorn)
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(UNICORN_SYS QUIET IMPORTED_TARGET unicorn>=2.1)
  endif()
  if(UNICORN_SYS_FOUND)
    add_library(unicorn::unicorn ALIAS PkgConfig::UNICORN_SYS)
  elseif(EXISTS ${VH_UNICORN_ROOT}/lib/libunicorn.so.2)
    add_library(unicorn::unicorn SHARED IMPORTED GLOBAL)
    set_target_properties(unicorn::unicorn PROPERTIES
      IMPORTED_LOCATION ${VH_UNICORN_ROOT}/lib/libunicorn.so.2
      IMPORTED_SONAME libunicorn.so.2
      INTERFACE_INCLUDE_DIRECTORIES ${VH_UNICORN_ROOT}/include)
    # Programs find the pinned copy through their rpath.
    set(CMAKE_BUILD_RPATH ${VH_UNICORN_ROOT}/lib)
  else()
    message(FATAL_ERROR "unicorn 2.1 not found: run `make deps`")
  endif()
endif()

# Precompiled headers: the standard headers that nearly every source includes (the environment's
# header alone brings most of them) are parsed once per library instead of once per source, and
# GoogleTest with them once for all unit tests (a sixth to a quarter less CPU time per compile).
# ccache still caches each compile: CMAKE_CXX_COMPILER_LAUNCHER sets the sloppiness it needs.
# -DVH_PCH=OFF builds without them.
option(VH_PCH "Precompile the standard headers for each library and for the unit tests" ON)
set(VH_PCH_HEADERS
  <algorithm> <array> <bit> <chrono> <cmath> <cstdint> <cstdio> <cstring> <filesystem>
  <functional> <map> <memory> <optional> <span> <string> <string_view> <unordered_map>
  <utility> <variant> <vector>)
# GCC 12 forgets that the std code it reads from a precompiled header comes from system headers,
# and so reports its -Warray-bounds false positives about std::string copies inlined into these
# sources (text without the header gives no warning); they are compiled without it.
set(VH_PCH_SKIP
  src/runtime/cxx/stream.cpp src/runtime/cxx/support.cpp src/runtime/libc/dl.cpp
  tests/unit/common/png_test.cpp tests/unit/foundation/type_encoding_test.cpp
  tests/unit/cf/cf_parse_rules_test.cpp tests/unit/data/sqlite_test.cpp
  tests/unit/launcher/runner_test.cpp
  tests/unit/media/movie_test.cpp)
function(_vh_precompile_skip)
  foreach(s ${ARGN})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    if(rel IN_LIST VH_PCH_SKIP)
      set_source_files_properties(${abs} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
function(_vh_precompile name)
  if(VH_PCH)
    set(cxx_headers)
    foreach(h ${VH_PCH_HEADERS} ${ARGN})
      list(APPEND cxx_headers "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
    endforeach()
    target_precompile_headers(${name} PRIVATE ${cxx_headers})
  endif()
endfunction()

# _vh_pch_target(NAME): an object library over an empty source, whose only work is the precompiled
# header that targets with the same flags reuse (REUSE_FROM).
function(_vh_pch_target name)
  set(empty ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "")
  endif()
  add_library(${name} OBJECT ${empty})
endfunction()

# Unity builds: a target's sources compile in groups of up to sixteen files that
# tools/unity_groups.py finds safe to join (no name one file keeps to itself meets another file's
# name), in about half the CPU time of compiling them one by one. -DVH_UNITY=OFF compiles every
# file by itself. vh_unity_groups(TARGET SOURCES...) groups the .cpp sources given; those
# already in a group, those marked SKIP_UNITY_BUILD_INCLUSION and those without the precompiled
# header compile alone.
option(VH_UNITY "Compile each library's and unit test program's sources in unity groups" ON)
set(VH_UNITY_SIZE 16 CACHE STRING "The most sources in one unity group")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/unity_groups.py)
function(vh_unity_groups target)
  if(NOT VH_UNITY)
    return()
  endif()
  set(candidates)
  foreach(s ${ARGN})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(group ${abs} UNITY_GROUP)
    get_source_file_property(alone ${abs} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(no_pch ${abs} SKIP_PRECOMPILE_HEADERS)
    # Only the project's own sources, as written: generated and outside sources compile alone.
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    if(NOT group AND NOT alone AND NOT no_pch AND rel MATCHES "^(src|tests)/.*\\.cpp$" AND EXISTS ${abs})
      list(APPEND candidates ${abs})
    endif()
  endforeach()
  execute_process(COMMAND ${VH_PYTHON} ${CMAKE_SOURCE_DIR}/tools/unity_groups.py
    --include-root ${CMAKE_SOURCE_DIR}/src --include-root ${CMAKE_SOURCE_DIR}/tests/unit
    --include-root ${CMAKE_CURRENT_SOURCE_DIR} --size ${VH_UNITY_SIZE} ${candidates}
    OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(.+)=(g[0-9]+)$")
      set_source_files_properties(${CMAKE_MATCH_1} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_2})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# The libraries share one precompiled header, built once by vh_library_pch with their flags (one
# for each library took about four CPU seconds apiece). As for the unit tests, every library
# defines _REENTRANT, which the display and audio libraries' flags bring to some of them, so that
# the macros match wherever the header is used.
if(VH_PCH)
  _vh_pch_target(vh_library_pch)
  target_compile_definitions(vh_library_pch PRIVATE _REENTRANT)
  _vh_precompile(vh_library_pch)
endif()

# vh_library(NAME SOURCES... [LIBS ...] [USES ...]): a static library, headers rooted at src/,
# linking LIBS; USES names the project's libraries whose headers alone it includes (types and
# constants, nothing to link), so that tools/layers.py counts them as declared.
function(vh_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;USES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  # Every library of the project, for a program that links them all at once.
  set_property(GLOBAL APPEND PROPERTY VH_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set(cxx_sources ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  list(FILTER cxx_sources INCLUDE REGEX "\\.cpp$")
  if(VH_PCH AND cxx_sources)
    target_precompile_headers(${name} REUSE_FROM vh_library_pch)
    target_compile_definitions(${name} PRIVATE _REENTRANT)
    _vh_precompile_skip(${cxx_sources})
  endif()
  vh_unity_groups(${name} ${cxx_sources})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# The unit tests' own sources are compiled with -Og: what they check is the libraries' code, built
# with the build type's flags, and -Og compiles GoogleTest's expanded assertions in about a quarter
# less CPU time than -O2 (the tests' sources are over a third of the host compiles). A library
# source a test compiles in keeps the build type's flags, and so goes without the tests'
# precompiled header (GCC crashes on a header precompiled at another optimisation level).
set(VH_UNIT_OPTIMIZE $<$<NOT:$<CONFIG:Debug>>:-Og>)
# The build type's own optimisation, for the library sources a unit test compiles in.
set(VH_BUILD_OPTIMIZE $<$<CONFIG:Release>:-O3>$<$<CONFIG:RelWithDebInfo>:-O2>$<$<CONFIG:MinSizeRel>:-Os>)
# _vh_unit_own_sources(OUT COMPILED SOURCES...): gives the library sources among SOURCES the build
# type's flags and returns the test's own ones (under tests/) that COMPILED, the list the program
# compiles, still holds (the shared helpers are in it as objects instead).
function(_vh_unit_own_sources out compiled)
  set(own)
  foreach(s ${ARGN})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    if(NOT rel MATCHES "^tests/")
      set_property(SOURCE ${abs} APPEND PROPERTY COMPILE_OPTIONS ${VH_BUILD_OPTIMIZE})
      set_source_files_properties(${abs} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    elseif(s IN_LIST ${compiled})
      list(APPEND own ${abs})
    endif()
  endforeach()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

# Helpers that many unit tests compile in (a whole Environment, a private X server, the Objective-C
# test runtime), with the library whose headers each one reads: each is compiled once, into an
# object library every test that lists it shares (core_env.cpp alone was seventeen compiles).
# The tests still link the libraries they name themselves.
set(VH_UNIT_SHARED_HELPERS
  tests/unit/core/core_env.cpp=vh_runtime
  tests/unit/host/private_display.cpp=vh_host
  tests/unit/objc/objc_test_env.cpp=vh_runtime)
function(_vh_unit_shared_sources out)
  set(result)
  foreach(s ${ARGN})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    set(helper_lib)
    foreach(entry ${VH_UNIT_SHARED_HELPERS})
      if(entry MATCHES "^${rel}=(.+)$")
        set(helper_lib ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(NOT helper_lib OR NOT TARGET ${helper_lib})
      list(APPEND result ${s})
      continue()
    endif()
    get_filename_component(stem ${rel} NAME_WE)
    set(helper vh_unit_helper_${stem})
    if(NOT TARGET ${helper})
      add_library(${helper} OBJECT ${abs})
      target_include_directories(${helper} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/unit)
      target_link_libraries(${helper} PRIVATE ${helper_lib} GTest::gtest)
      target_compile_definitions(${helper} PRIVATE ${VH_UNIT_DEFINITIONS})
      if(VH_PCH)
        target_precompile_headers(${helper} REUSE_FROM vh_unit_pch)
      endif()
      target_compile_options(${helper} PRIVATE ${VH_UNIT_OPTIMIZE})
    endif()
    list(APPEND result $<TARGET_OBJECTS:${helper}>)
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vh_unit_test(NAME SOURCES... LIBS ...): one GoogleTest program, its tests labelled "unit".
# The unit tests share one precompiled header, built by vh_unit_pch with the tests' own flags.
# The header is used only where the macros match: the display library's flags define _REENTRANT
# for most tests, so every test defines it (glibc gives it no meaning of its own).
set(VH_UNIT_DEFINITIONS _REENTRANT
  VH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  VH_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/../shared/fixtures")
function(vh_unit_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(VH_PCH AND NOT TARGET vh_unit_pch)
    _vh_pch_target(vh_unit_pch)
    target_include_directories(vh_unit_pch PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/unit)
    target_link_libraries(vh_unit_pch PRIVATE GTest::gtest)
    target_compile_definitions(vh_unit_pch PRIVATE ${VH_UNIT_DEFINITIONS})
    target_compile_options(vh_unit_pch PRIVATE ${VH_UNIT_OPTIMIZE})
    _vh_precompile(vh_unit_pch <gtest/gtest.h>)
  endif()
  _vh_unit_shared_sources(sources ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  add_executable(${name} ${sources})
  if(VH_PCH)
    target_precompile_headers(${name} REUSE_FROM vh_unit_pch)
    _vh_precompile_skip(${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  endif()
  # -Og for the whole target rather than for each own source: a source with options of its own
  # is never put in a unity group.
  target_compile_options(${name} PRIVATE ${VH_UNIT_OPTIMIZE})
  # The test's own sources compile in unity groups; library sources it compiles in and the
  # shared helpers keep their own compiles.
  _vh_unit_own_sources(own sources ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  vh_unity_groups(${name} ${own})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/unit)
  # The C++ library comes first: since C++20 every object instantiates the std::string members it
  # uses as weak copies, and a unit test with an Environment of its own must not have GoogleTest's
  # references to them answered by pulling an unrelated module out of vh_runtime (with all that
  # module needs of the core).
  target_link_libraries(${name} PRIVATE stdc++ ${A_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${VH_UNIT_DEFINITIONS})
  gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()

# vh_unit_uses_toolchain_apps(TARGET): the test reads the guest toolchain's apps
# (VH_TOOLCHAIN_APPS_DIR, tests/guest/toolchain) as its Mach-O fixtures, beside the disassembler's
# dump of them (VH_OBJDUMP_PROGRAM), so they are built first.
function(vh_unit_uses_toolchain_apps target)
  target_compile_definitions(${target} PRIVATE VH_TOOLCHAIN_APPS_DIR="${CMAKE_BINARY_DIR}/tests/guest/toolchain"
    VH_OBJDUMP_PROGRAM="${VH_OBJDUMP}")
  if(VH_GUEST_TOOLCHAIN AND VH_OBJDUMP)
    add_dependencies(${target} guest_app_ToolC guest_app_ToolObjc guest_app_ToolOld guest_app_ToolThread
      guest_app_ToolFat)
  endif()
endfunction()

# vh_bench(NAME SOURCES... [GUEST_PROGRAM] LIBS ...): build/bench/bench_NAME, built with everything
# else. It prints one `bench <name> <value> <unit>` line per figure; `make bench` runs it in full,
# and the suite once in its short mode (VH_BENCH_SHORT=1: a few iterations, see
# bench/bench_report.h), so a benchmark that no longer builds or runs fails the suite.
function(vh_bench name)
  vh_bench_program(bench_${name} ${ARGN})
  add_dependencies(benchmarks bench_${name})
  vh_bench_test(${name} bench_${name})
endfunction()

# vh_bench_test(NAME COMMAND): the suite's run of a benchmark in its short mode, as bench.NAME.
function(vh_bench_test name command)
  add_test(NAME bench.${name} COMMAND ${command})
  set_tests_properties(bench.${name} PROPERTIES LABELS bench TIMEOUT 60 ENVIRONMENT VH_BENCH_SHORT=1)
endfunction()

# vh_bench_program(TARGET SOURCES... [GUEST_PROGRAM] LIBS ...): a benchmark program in build/bench/.
# The helpers the unit tests share are linked in as the tests' own objects, and the driver reads
# the libraries' precompiled header; GUEST_PROGRAM marks a driver that loads a guest program
# (bench/guest_program.h): it links the loader, compiled once, and reads a precompiled header
# that holds the loader's header too (bench/CMakeLists.txt).
function(vh_bench_program target)
  cmake_parse_arguments(A "GUEST_PROGRAM" "" "SOURCES;LIBS" ${ARGN})
  _vh_unit_shared_sources(sources ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  add_executable(${target} ${sources})
  set(pch vh_library_pch)
  if(A_GUEST_PROGRAM)
    set(pch vh_bench_guest_pch)
    target_link_libraries(${target} PRIVATE vh_bench_guest_program)
  endif()
  if(VH_PCH)
    target_precompile_headers(${target} REUSE_FROM ${pch})
    target_compile_definitions(${target} PRIVATE _REENTRANT)
    _vh_precompile_skip(${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
    set(c_sources ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
    list(FILTER c_sources INCLUDE REGEX "\\.c$")
    if(c_sources)
      set_source_files_properties(${c_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
  # Benchmarks carry no debug information, theirs or the libraries': nobody steps through them,
  # the drivers' compiles take a fifth less time without it, and each link writes 9 MB instead
  # of 55 in a third of the time.
  target_compile_options(${target} PRIVATE -g0)
  target_link_options(${target} PRIVATE -Wl,--strip-debug)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest)
endfunction()

# `make test` runs twice as many tests at once as there are cores, and four more: most tests wait
# on frames, timers and their private X server far longer than they compute. A test that computes
# all its time (a fuzz target, whose run is a fixed span of time) claims two of those places, so
# it keeps a core to itself.
set(VH_BUSY_TEST_SLOTS 2)

# vh_fuzz_target(NAME SOURCES... [LINK flags...] [DEPENDS files-or-targets...] [SECONDS n]): a libFuzzer program built with
# Debian's clang (address and undefined-behaviour sanitizers on), run by CTest for a few seconds
# (n, at most VH_FUZZ_MAX_SECONDS).
# Crashes found become files in tests/fuzz/<area>/crashes/ that the same target replays.
find_program(VH_FUZZ_CXX NAMES clang++-16 clang++)
# Cached as the host compiles are, with the sloppiness their precompiled headers need (CMakeLists.txt).
set(VH_FUZZ_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
# The property-list reader and writer in all three forms, which many readers build on.
set(VH_FUZZ_PLIST_SOURCES
  ${CMAKE_SOURCE_DIR}/src/common/base64.cpp
  ${CMAKE_SOURCE_DIR}/src/common/civil.cpp
  ${CMAKE_SOURCE_DIR}/src/common/host_file.cpp
  ${CMAKE_SOURCE_DIR}/src/common/plist.cpp
  ${CMAKE_SOURCE_DIR}/src/common/plist_binary.cpp
  ${CMAKE_SOURCE_DIR}/src/common/plist_xml.cpp
  ${CMAKE_SOURCE_DIR}/src/common/plist_text.cpp
  ${CMAKE_SOURCE_DIR}/src/common/text.cpp)
# The fuzz targets link with mold too when the host programs do (the default linker took up to
# two CPU seconds for one target).
set(VH_FUZZ_LINKER)
if(VH_USE_MOLD AND MOLD_PROGRAM)
  set(VH_FUZZ_LINKER -fuse-ld=mold)
endif()
# The suite gives each target two seconds at most (at three, the targets took nearly half of the
# suite's CPU time on two cores); a longer campaign configures a larger cap.
set(VH_FUZZ_MAX_SECONDS 2 CACHE STRING "The longest a fuzz target runs in the test suite, in seconds")
# and a run ends sooner when it has tried this many inputs past its corpus (a fast target reaches
# them well within its time; a campaign sets -1, no bound).
set(VH_FUZZ_RUNS 5000 CACHE STRING "The most inputs a fuzz target tries in the test suite")
# The suite's runs last a few seconds, for which the compile costs more than the optimiser gains:
# at -O0 the fuzzing compiles take half the CPU time they take at -O1, with the same sanitizer
# checks. A longer campaign configures -DVH_FUZZ_OPTIMIZE=-O1 for more runs a second.
set(VH_FUZZ_OPTIMIZE -O0 CACHE STRING "The optimisation level of the fuzz targets' compiles")
# Of the undefined-behaviour checks, the null and alignment ones are left out: they instrument
# every load and store, a third of a fuzzing compile's CPU time, while the address sanitizer
# already reports a null dereference as the fault it is, and the readers take unaligned data
# through memcpy on hosts that load it unaligned anyway. A campaign that wants them configures
# -DVH_FUZZ_UNCHECKED=.
set(VH_FUZZ_UNCHECKED alignment,null CACHE STRING "Undefined-behaviour checks the fuzz targets leave out")
set(VH_FUZZ_FLAGS -std=c++20 ${VH_FUZZ_OPTIMIZE} -g1 -ffp-contract=off -fsanitize=fuzzer,address,undefined
    -fno-sanitize-recover=undefined)
if(VH_FUZZ_UNCHECKED)
  list(APPEND VH_FUZZ_FLAGS -fno-sanitize=${VH_FUZZ_UNCHECKED})
endif()
# The standard headers are precompiled once for every fuzzing compile as well (a fifth less CPU
# time each); ccache caches compiles that use the header with the launcher's sloppiness.
set(VH_FUZZ_PCH)
if(VH_PCH AND VH_FUZZ_CXX)
  set(VH_FUZZ_PCH ${CMAKE_BINARY_DIR}/tests/fuzz/obj/std.hxx.pch)
  set(header ${CMAKE_BINARY_DIR}/tests/fuzz/obj/std.hxx)
  set(text "")
  foreach(h ${VH_PCH_HEADERS})
    string(APPEND text "#include ${h}\n")
  endforeach()
  file(WRITE ${header}.tmp "${text}")
  file(COPY_FILE ${header}.tmp ${header} ONLY_IF_DIFFERENT)
  add_custom_command(OUTPUT ${VH_FUZZ_PCH}
    COMMAND ${VH_FUZZ_LAUNCHER} ${VH_FUZZ_CXX} ${VH_FUZZ_FLAGS} -Xclang -fno-pch-timestamp
            -x c++-header ${header} -o ${VH_FUZZ_PCH}
    DEPENDS ${header}
    COMMENT "Precompiling the standard headers for fuzzing"
    VERBATIM)
  add_custom_target(vh_fuzz_pch DEPENDS ${VH_FUZZ_PCH})
  set(VH_FUZZ_PCH_FLAGS -include-pch ${VH_FUZZ_PCH})
endif()
# vh_fuzz_total_time(OUT n): the -max_total_time for a run of about n seconds. libFuzzer ends once
# more than max_total_time whole seconds have passed, so a run asked for n - 1 takes about n.
function(vh_fuzz_total_time out seconds)
  math(EXPR t "${seconds} - 1")
  if(t LESS 1)
    set(t 1)
  endif()
  set(${out} ${t} PARENT_SCOPE)
endfunction()
# _vh_unity_partition(PREFIX ROOTS folder... SOURCES source...): the unity groups that
# tools/unity_groups.py finds among SOURCES (their includes relative to the ROOTS folders), for
# callers that write the groups' files themselves: PREFIX_groups names the groups (none with
# -DVH_UNITY=OFF), PREFIX_members_<group> lists a group's sources, PREFIX_alone the sources in none.
function(_vh_unity_partition prefix)
  cmake_parse_arguments(A "" "" "ROOTS;SOURCES" ${ARGN})
  set(groups)
  set(alone ${A_SOURCES})
  if(VH_UNITY AND A_SOURCES)
    set(roots)
    foreach(r ${A_ROOTS})
      list(APPEND roots --include-root ${r})
    endforeach()
    execute_process(COMMAND ${VH_PYTHON} ${CMAKE_SOURCE_DIR}/tools/unity_groups.py
      ${roots} --size ${VH_UNITY_SIZE} ${A_SOURCES}
      OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" lines "${lines}")
    foreach(line IN LISTS lines)
      if(line MATCHES "^(.+)=(g[0-9]+)$")
        list(APPEND groups ${CMAKE_MATCH_2})
        list(APPEND members_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
        list(REMOVE_ITEM alone ${CMAKE_MATCH_1})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES groups)
  endif()
  set(${prefix}_groups ${groups} PARENT_SCOPE)
  set(${prefix}_alone ${alone} PARENT_SCOPE)
  foreach(g ${groups})
    set(${prefix}_members_${g} ${members_${g}} PARENT_SCOPE)
  endforeach()
endfunction()

# _vh_write_if_different(FILE TEXT): writes a generated source only when its text changes, so
# that a configure run leaves what it compiles untouched.
function(_vh_write_if_different file text)
  file(WRITE ${file}.tmp "${text}")
  file(COPY_FILE ${file}.tmp ${file} ONLY_IF_DIFFERENT)
endfunction()

# vh_fuzz_traced_objects(OUT group SOURCES src...): the sources compiled a second time with edge
# counters, for a fuzz target that links the runtime as the project's compiler builds it and puts
# these copies ahead of it, so that the driver sees which inputs reach new code in them. They come
# from Debian's clang (the driver's own compiler: it emits the edge counters and comparison hooks
# the driver reads), without the sanitizers the rest lacks.
function(vh_fuzz_traced_objects out group)
  cmake_parse_arguments(A "" "" "SOURCES" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/tests/fuzz/obj/${group})
  # The sources join in unity groups as the libraries' do (tools/unity_groups.py), each group one
  # compile over a generated file that includes its members: these compiles have no precompiled
  # header, so each source alone spends most of its time in the headers the group shares.
  set(units)
  _vh_unity_partition(part ROOTS ${CMAKE_SOURCE_DIR}/src SOURCES ${A_SOURCES})
  set(alone ${part_alone})
  if(part_groups)
    file(MAKE_DIRECTORY ${dir})
  endif()
  foreach(g ${part_groups})
    set(text "")
    foreach(m ${part_members_${g}})
      string(APPEND text "#include \"${m}\"\n")
    endforeach()
    set(unit ${dir}/unity_${g}.cpp)
    _vh_write_if_different(${unit} "${text}")
    list(APPEND units ${unit})
    set(deps_${unit} ${part_members_${g}})
  endforeach()
  set(objects)
  foreach(src ${alone} ${units})
    if(src IN_LIST units)
      file(RELATIVE_PATH rel ${dir} ${src})
      set(deps ${src} ${deps_${src}})
    else()
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${src})
      set(deps ${src})
    endif()
    string(REPLACE "/" "_" stem ${rel})
    set(obj ${dir}/${stem}.o)
    file(RELATIVE_PATH obj_rel ${CMAKE_BINARY_DIR} ${obj})
    add_custom_command(OUTPUT ${obj}
      COMMAND ${VH_FUZZ_LAUNCHER} ${VH_FUZZ_CXX} -std=c++20 ${VH_FUZZ_OPTIMIZE} -g1 -DNDEBUG -ffp-contract=off
              -fsanitize=fuzzer-no-link -I${CMAKE_SOURCE_DIR}/src
              "-I$<JOIN:$<TARGET_PROPERTY:unicorn::unicorn,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
              "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=" -MD -MF ${obj}.d -MT ${obj_rel} -c ${src} -o ${obj}
      DEPFILE ${obj}.d
      DEPENDS ${deps}
      COMMENT "Compiling ${rel} with edge counters"
      COMMAND_EXPAND_LISTS
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()
# _vh_fuzz_compile_all(): the fuzz targets' compiles and links, once every target is known.
# Sources listed by the same targets with the same options join in unity groups
# (tools/unity_groups.py), as the libraries' do: each target still links exactly the code it
# lists, in fewer compiles.
function(_vh_fuzz_compile_all)
  get_property(keys GLOBAL PROPERTY VH_FUZZ_SOURCES)
  set(sets)
  foreach(key ${keys})
    string(MD5 id ${key})
    get_property(users GLOBAL PROPERTY VH_FUZZ_USERS_${id})
    get_property(cflags GLOBAL PROPERTY VH_FUZZ_CFLAGS_${id})
    list(REMOVE_DUPLICATES users)
    list(SORT users)
    string(MD5 set "${users};${cflags}")
    string(SUBSTRING ${set} 0 10 set)
    if(NOT set IN_LIST sets)
      list(APPEND sets ${set})
      set(set_cflags_${set} ${cflags})
    endif()
    list(APPEND set_keys_${set} ${key})
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/tests/fuzz/obj)
  foreach(set ${sets})
    set(sources)
    set(roots ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/unit)
    foreach(key ${set_keys_${set}})
      string(MD5 id ${key})
      get_property(abs GLOBAL PROPERTY VH_FUZZ_SOURCE_${id})
      list(APPEND sources ${abs})
      get_filename_component(source_dir ${abs} DIRECTORY)
      list(APPEND roots ${source_dir})
    endforeach()
    list(REMOVE_DUPLICATES roots)
    set(parts)
    set(units)
    if(sources MATCHES ";")
      _vh_unity_partition(part ROOTS ${roots} SOURCES ${sources})
      foreach(g ${part_groups})
        set(text "")
        foreach(m ${part_members_${g}})
          string(APPEND text "#include \"${m}\"\n")
        endforeach()
        file(MAKE_DIRECTORY ${dir}/unity)
        set(unit ${dir}/unity/${set}_${g}.cpp)
        _vh_write_if_different(${unit} "${text}")
        list(APPEND parts ${unit})
        list(APPEND units ${unit})
        set(members_${unit} ${part_members_${g}})
      endforeach()
      set(alone ${part_alone})
    else()
      set(alone ${sources})
    endif()
    foreach(src ${alone})
      list(APPEND parts ${src})
      set(members_${src} ${src})
    endforeach()
    foreach(src ${parts})
      if(src IN_LIST units)
        file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${src})
        set(obj ${src}.o)
      else()
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
        set(obj ${dir}/${rel}.${set}.o)
      endif()
      file(RELATIVE_PATH obj_rel ${CMAKE_BINARY_DIR} ${obj})
      add_custom_command(OUTPUT ${obj}
        COMMAND ${VH_FUZZ_LAUNCHER} ${VH_FUZZ_CXX} ${VH_FUZZ_FLAGS} ${VH_FUZZ_PCH_FLAGS} ${set_cflags_${set}}
                -I${CMAKE_SOURCE_DIR}/src "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=" -MD -MF ${obj}.d
                -MT ${obj_rel} -c ${src} -o ${obj}
        DEPFILE ${obj}.d
        DEPENDS ${src} ${members_${src}} ${VH_FUZZ_PCH}
        COMMENT "Compiling ${rel} for fuzzing"
        VERBATIM)
      list(APPEND set_objects_${set} ${obj})
    endforeach()
  endforeach()
  get_property(targets GLOBAL PROPERTY VH_FUZZ_TARGETS)
  foreach(name ${targets})
    get_property(tkeys GLOBAL PROPERTY VH_FUZZ_KEYS_${name})
    get_property(lflags GLOBAL PROPERTY VH_FUZZ_LFLAGS_${name})
    get_property(depends GLOBAL PROPERTY VH_FUZZ_DEPENDS_${name})
    set(objects)
    foreach(set ${sets})
      foreach(key ${set_keys_${set}})
        if(key IN_LIST tkeys)
          list(APPEND objects ${set_objects_${set}})
          break()
        endif()
      endforeach()
    endforeach()
    set(out ${CMAKE_BINARY_DIR}/tests/fuzz/bin/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${VH_FUZZ_CXX} ${VH_FUZZ_FLAGS} ${VH_FUZZ_LINKER} ${objects} ${lflags} -o ${out}
      DEPENDS ${objects} ${depends}
      COMMENT "Linking fuzz target ${name}"
      VERBATIM)
    add_custom_target(fuzz_${name} ALL DEPENDS ${out})
  endforeach()
endfunction()
function(vh_fuzz_target name)
  cmake_parse_arguments(A "" "SECONDS" "SOURCES;LINK;DEPENDS" ${ARGN})
  if(NOT VH_FUZZ_CXX)
    return()
  endif()
  # A source named twice (directly and through a shared list) is linked once.
  list(REMOVE_DUPLICATES A_SOURCES)
  if(NOT A_SECONDS OR A_SECONDS GREATER VH_FUZZ_MAX_SECONDS)
    set(A_SECONDS ${VH_FUZZ_MAX_SECONDS})
  endif()
  # Each source is compiled once into an object shared by every fuzz target that lists it, so a
  # reader used by several targets (the property-list forms, the archive readers) costs one
  # compile.
  # -I and -D options given with LINK shape the compile as well; objects compiled with them are
  # kept apart from the plain ones.
  set(cflags)
  set(lflags)
  foreach(f ${A_LINK})
    if(f MATCHES "^-[ID]")
      list(APPEND cflags ${f})
    else()
      list(APPEND lflags ${f})
    endif()
  endforeach()
  set(variant "")
  if(cflags)
    string(MD5 variant "${cflags}")
    string(SUBSTRING ${variant} 0 8 variant)
    set(variant ".${variant}")
  endif()
  # The compiles and the link are made once every target is known (_vh_fuzz_compile_all): each
  # source, by its path and the -I and -D options, is compiled once for all the targets that list it.
  set(keys)
  foreach(s ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    set(key ${rel}${variant})
    string(MD5 id ${key})
    get_property(known GLOBAL PROPERTY VH_FUZZ_SOURCES)
    if(NOT key IN_LIST known)
      set_property(GLOBAL APPEND PROPERTY VH_FUZZ_SOURCES ${key})
      set_property(GLOBAL PROPERTY VH_FUZZ_SOURCE_${id} ${abs})
      set_property(GLOBAL PROPERTY VH_FUZZ_CFLAGS_${id} ${cflags})
    endif()
    set_property(GLOBAL APPEND PROPERTY VH_FUZZ_USERS_${id} ${name})
    list(APPEND keys ${key})
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/tests/fuzz/bin/${name})
  set_property(GLOBAL APPEND PROPERTY VH_FUZZ_TARGETS ${name})
  set_property(GLOBAL PROPERTY VH_FUZZ_KEYS_${name} ${keys})
  set_property(GLOBAL PROPERTY VH_FUZZ_LFLAGS_${name} ${lflags})
  set_property(GLOBAL PROPERTY VH_FUZZ_DEPENDS_${name} ${A_DEPENDS})
  get_property(scheduled GLOBAL PROPERTY VH_FUZZ_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY VH_FUZZ_SCHEDULED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _vh_fuzz_compile_all)
  endif()
  set(corpus ${CMAKE_BINARY_DIR}/tests/fuzz/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
  set(crashes ${CMAKE_CURRENT_SOURCE_DIR}/crashes/${name})
  set(dirs ${corpus})
  foreach(d ${seeds} ${crashes})
    if(EXISTS ${d})
      list(APPEND dirs ${d})
    endif()
  endforeach()
  vh_fuzz_total_time(fuzz_seconds ${A_SECONDS})
  add_test(NAME fuzz.${name}
    COMMAND ${out} -max_total_time=${fuzz_seconds} -runs=${VH_FUZZ_RUNS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 ${dirs})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120 PROCESSORS ${VH_BUSY_TEST_SLOTS})
endfunction()
