# Helpers shared by every area's CMakeLists.txt.
include_guard(GLOBAL)
include(GoogleTest)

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

# vh_library(NAME SOURCES... [LIBS ...]): a static library of one layer, headers rooted at src/.
function(vh_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# vh_unit_test(NAME SOURCES... LIBS ...): one GoogleTest program, its tests labelled "unit".
function(vh_unit_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/unit)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VH_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/../shared/fixtures")
  gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endfunction()
