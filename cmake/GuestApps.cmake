# Guest apps: armv6/armv7/armv7s programs compiled by Debian's clang against our own headers
# (tests/sdk/include), linked by tools/vhld.py against the export lists (src/runtime/<library>/exports),
# bundled as NAME.app (and NAME.ipa), and run by `vornhaven run` as CTests.
#
#   add_guest_app(NAME SOURCES src... [ARCH armv7|armv6|armv7s ...] [ARM] [UNIXTHREAD] [OLDSTYLE]
#                 [INFO key=value ...] [CFLAGS flag...] [RESOURCES file...] [DEPENDS target...] [IPA])
#     builds ${CMAKE_CURRENT_BINARY_DIR}/NAME.app with the executable NAME and an XML Info.plist;
#     several ARCH values make a fat executable; ARM compiles in ARM state instead of Thumb;
#     UNIXTHREAD starts through LC_UNIXTHREAD and a start routine, OLDSTYLE binds through external
#     relocations and indirect symbols; INFO adds or replaces Info.plist keys (see
#     tools/guest_bundle.py for typed values); RESOURCES are files and folders copied into the app
#     folder under their own names (a folder with everything below it, e.g. en.lproj or a
#     sub-bundle), possibly made by the DEPENDS targets or files (list a generated file of the same
#     folder in DEPENDS too, so a change re-bundles); IPA also writes NAME.ipa. The target is
#     guest_app_NAME.
#   add_guest_test(NAME APP app EXPECT file [DISK_AUDIO_PEAK p] [WINDOW] [PIXELS file] [ARGS arg...])
#     runs `vornhaven run <app> --work <dir> ARGS...` and compares its standard output, standard
#     error and exit status with the expected file (format: tools/guest_test.py), as the test
#     guest.NAME and, with VH_PLAIN_PASS, once more with the plain engine as plain.NAME (properties
#     for both: set_guest_test_property). APP is a name
#     given to add_guest_app or a path; DISK_AUDIO_PEAK sends the sound to the disk driver and
#     checks the peak of what reached it. The test is registered only while VH_GUEST_RUN is ON.
#     Further options for apps with a host window (these also empty the work folder first):
#     XVFB (or WINDOW) runs the app on a private X server, for apps that open the host window
#     (UIApplicationMain); SEED rel=text writes files into the work folder
#     before the run (\n for a line end); DRIVE script drives the window with
#     tests/guest/uikit/xdrive.cpp's steps, separated by "|" (implies XVFB); BUS serves desktop
#     notifications on a private message bus, logged to notifications.log in the work folder.
#     PIXELS file adds --screenshot and checks named pixels of the picture against the file
#     (format: tools/guest_test.py). ENV NAME=value ... sets variables of the run's environment.
include_guard(GLOBAL)
# A guest compile is one clang process: ninja makes the object's folder, and the dependency file
# that clang writes names the object as ninja does (relative to the build folder, -MT), so ninja
# reads it as it stands. CMake's own rewrite of each dependency file (the policy's NEW behaviour)
# and a folder-making step cost two CMake processes per compile, about a fifth of its CPU time.
cmake_policy(SET CMP0116 OLD)

option(VH_GUEST_RUN "Register the guest tests that run apps under vornhaven" ON)
# The plain pass: each guest test runs a second time with the engine's shortcuts off
# (VORNHAVEN_PLAIN_ENGINE=1, docs/architecture.md) against the same expected output, as
# plain.<name> under the label "plain". Tests that run vornhaven themselves add their plain
# variants with VH_PLAIN_ENGINE_ENV (as an ENVIRONMENT property) or VH_PLAIN_TESTER_ENV (as
# arguments of tools/guest_test.py).
option(VH_PLAIN_PASS "Run every guest program a second time with the plain engine" ON)
set(VH_PLAIN_ENGINE_ENV VORNHAVEN_PLAIN_ENGINE=1)
set(VH_PLAIN_TESTER_ENV --env ${VH_PLAIN_ENGINE_ENV})
find_program(VH_GUEST_CC NAMES clang-16)
find_program(VH_OBJDUMP NAMES llvm-objdump-16)
# A Python version manager puts a shim first on PATH, a script that looks up the version and then
# starts the interpreter: about 0.08 CPU s more per start. The build starts Python some 1,300
# times (each guest app is linked and bundled by a script) and each guest test once more, so the
# interpreter the shim stands for is found once here and called directly. A Python3_EXECUTABLE
# given on the command line is kept.
if(NOT DEFINED Python3_EXECUTABLE)
  find_program(VH_PYTHON_ON_PATH NAMES python3)
  mark_as_advanced(VH_PYTHON_ON_PATH)
  if(VH_PYTHON_ON_PATH)
    execute_process(COMMAND ${VH_PYTHON_ON_PATH} -c "import sys; print(sys.executable)"
      OUTPUT_VARIABLE real_python OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND IS_ABSOLUTE "${real_python}" AND EXISTS "${real_python}")
      set(Python3_EXECUTABLE ${real_python} CACHE FILEPATH "The Python interpreter of the build's tools")
    endif()
  endif()
endif()
find_package(Python3 COMPONENTS Interpreter)
# The build's tools use the standard library alone, so they start without the site module (-S):
# its path files (a version manager's interpreter brings some that import packages) cost about
# 0.06 CPU s at each of the build's and the suite's some 2,000 starts of a tool.
set(VH_PYTHON ${Python3_EXECUTABLE} -S)

set(VH_GUEST_SDK ${CMAKE_SOURCE_DIR}/tests/sdk)
# The export lists' parts, each beside the host library that answers it (<library>/exports/).
set(VH_GUEST_EXPORTS ${CMAKE_SOURCE_DIR}/src/runtime)
set(VH_GUEST_LINKER ${CMAKE_SOURCE_DIR}/tools/vhld.py)
# The links run the linker from its byte code, compiled once here: run as a script, its some
# 1,600 lines were compiled again by each of the build's 1,400 links, over half a link's CPU time.
set(VH_GUEST_LINKER_CODE ${CMAKE_BINARY_DIR}/tools/vhld.pyc)
set(VH_GUEST_BUNDLER ${CMAKE_SOURCE_DIR}/tools/guest_bundle.py)
set(VH_GUEST_TESTER ${CMAKE_SOURCE_DIR}/tools/guest_test.py)

if(VH_GUEST_CC AND Python3_Interpreter_FOUND)
  set(VH_GUEST_TOOLCHAIN ON)
  add_custom_command(OUTPUT ${VH_GUEST_LINKER_CODE}
    COMMAND ${VH_PYTHON} -c "import py_compile, sys; py_compile.compile(sys.argv[1], cfile=sys.argv[2], doraise=True, invalidation_mode=py_compile.PycInvalidationMode.UNCHECKED_HASH)"
            ${VH_GUEST_LINKER} ${VH_GUEST_LINKER_CODE}
    DEPENDS ${VH_GUEST_LINKER}
    COMMENT "Compiling the guest linker's byte code"
    VERBATIM)
  add_custom_target(vh_guest_linker_code DEPENDS ${VH_GUEST_LINKER_CODE})
else()
  set(VH_GUEST_TOOLCHAIN OFF)
  message(STATUS "clang-16 or python3 not found: guest apps and guest tests are skipped (run `make deps`)")
endif()

# Warnings in the guest programs are errors too, as in the host sources (VH_WERROR).
set(VH_GUEST_WERROR)
if(VH_WERROR)
  set(VH_GUEST_WERROR -Werror)
endif()

# The flags every guest source is compiled with, by language.
function(_vh_guest_lang_flags src out)
  get_filename_component(ext ${src} LAST_EXT)
  set(objc -fobjc-runtime=ios-5.0 -fblocks -fobjc-exceptions)
  if(ext STREQUAL ".c")
    set(flags -x c -std=gnu99 -fblocks)
  elseif(ext STREQUAL ".m")
    set(flags -x objective-c -std=gnu99 ${objc})
  elseif(ext STREQUAL ".mm")
    set(flags -x objective-c++ -std=gnu++11 ${objc} -fexceptions -fcxx-exceptions)
  elseif(ext MATCHES "^\\.(cpp|cc|cxx)$")
    set(flags -x c++ -std=gnu++11 -fexceptions -fcxx-exceptions)
  else()
    message(FATAL_ERROR "guest source ${src}: unknown language")
  endif()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

function(add_guest_app name)
  cmake_parse_arguments(A "ARM;UNIXTHREAD;OLDSTYLE;IPA" "" "SOURCES;ARCH;INFO;CFLAGS;RESOURCES;DEPENDS" ${ARGN})
  set(app_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.app)
  set_property(GLOBAL PROPERTY VH_GUEST_APP_${name} ${app_dir})
  if(NOT VH_GUEST_TOOLCHAIN)
    return()
  endif()
  if(NOT A_ARCH)
    set(A_ARCH armv7)
  endif()
  set(min_os 5.0)
  foreach(kv ${A_INFO})
    if(kv MATCHES "^MinimumOSVersion=(.*)$")
      set(min_os ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.objs)
  set(link_flags -ios-version-min ${min_os})
  if(A_UNIXTHREAD)
    list(APPEND link_flags -unixthread)
  endif()
  if(A_OLDSTYLE)
    list(APPEND link_flags -oldstyle)
  endif()
  set(mode -mthumb)
  if(A_ARM)
    set(mode -marm)
  endif()
  file(GLOB sdk_files CONFIGURE_DEPENDS ${VH_GUEST_EXPORTS}/*/exports/*.txt)
  set(thin_files)
  foreach(arch ${A_ARCH})
    set(objs)
    foreach(src ${A_SOURCES})
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      get_filename_component(base ${src} NAME)
      _vh_guest_lang_flags(${abs} lang)
      set(obj ${work}/${arch}/${base}.o)
      file(RELATIVE_PATH obj_rel ${CMAKE_BINARY_DIR} ${obj})
      add_custom_command(OUTPUT ${obj}
        COMMAND ${VH_GUEST_CC} -target ${arch}-apple-ios${min_os} ${mode} ${lang}
                -nostdlibinc -isystem ${VH_GUEST_SDK}/include -fno-stack-protector
                -O1 -Wall -Werror=implicit-function-declaration ${VH_GUEST_WERROR} ${A_CFLAGS}
                -MD -MF ${obj}.d -MT ${obj_rel} -c ${abs} -o ${obj}
        DEPFILE ${obj}.d
        DEPENDS ${abs}
        COMMENT "Compiling guest ${arch} ${base}"
        VERBATIM)
      list(APPEND objs ${obj})
    endforeach()
    set(thin ${work}/${arch}/${name})
    add_custom_command(OUTPUT ${thin}
      COMMAND ${VH_PYTHON} ${VH_GUEST_LINKER_CODE} -arch ${arch} ${link_flags}
              -exports ${VH_GUEST_EXPORTS} -o ${thin} ${objs}
      DEPENDS ${objs} ${VH_GUEST_LINKER_CODE} ${sdk_files}
      COMMENT "Linking guest ${arch} ${name}"
      VERBATIM)
    list(APPEND thin_files ${thin})
  endforeach()
  list(LENGTH thin_files nthin)
  if(nthin GREATER 1)
    set(exe ${work}/fat/${name})
    add_custom_command(OUTPUT ${exe}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/fat
      COMMAND ${VH_PYTHON} ${VH_GUEST_LINKER_CODE} -fat -o ${exe} ${thin_files}
      DEPENDS ${thin_files} ${VH_GUEST_LINKER_CODE}
      COMMENT "Combining guest ${name} slices"
      VERBATIM)
  else()
    set(exe ${thin_files})
  endif()
  set(outputs ${app_dir}/${name} ${app_dir}/Info.plist)
  set(bundle_args --app ${app_dir} --exe ${exe} --name ${name} --min-os ${min_os})
  foreach(kv ${A_INFO})
    list(APPEND bundle_args --info ${kv})
  endforeach()
  set(resource_files)
  foreach(res ${A_RESOURCES})
    get_filename_component(res ${res} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND bundle_args --resource ${res})
    # A folder of the source tree re-bundles when a file in it changes; a folder the build writes
    # (under the build folder) is named through DEPENDS instead: a configure-time glob of it
    # would see the files the first build writes and make the next build run CMake again.
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${res} NORMALIZE res_is_made)
    if(IS_DIRECTORY ${res})
      if(NOT res_is_made)
        file(GLOB_RECURSE below CONFIGURE_DEPENDS ${res}/*)
        list(APPEND resource_files ${below})
      endif()
    elseif(EXISTS ${res})
      list(APPEND resource_files ${res})
    endif()
  endforeach()
  if(A_IPA)
    list(APPEND bundle_args --ipa ${CMAKE_CURRENT_BINARY_DIR}/${name}.ipa)
    list(APPEND outputs ${CMAKE_CURRENT_BINARY_DIR}/${name}.ipa)
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${VH_PYTHON} ${VH_GUEST_BUNDLER} ${bundle_args}
    DEPENDS ${exe} ${VH_GUEST_BUNDLER} ${A_DEPENDS} ${resource_files}
    COMMENT "Bundling guest app ${name}.app"
    VERBATIM)
  add_custom_target(guest_app_${name} ALL DEPENDS ${outputs})
  add_dependencies(guest_app_${name} vh_guest_linker_code)
endfunction()

function(add_guest_test name)
  cmake_parse_arguments(A "XVFB;WINDOW;BUS" "APP;EXPECT;DISK_AUDIO_PEAK;DRIVE;PIXELS;SCREEN" "ARGS;SEED;ENV" ${ARGN})
  if(NOT VH_GUEST_RUN OR NOT VH_GUEST_TOOLCHAIN)
    return()
  endif()
  if(NOT TARGET vornhaven)
    message(WARNING "add_guest_test(${name}): the vornhaven program is not built")
    return()
  endif()
  get_property(app GLOBAL PROPERTY VH_GUEST_APP_${A_APP})
  if(NOT app)
    get_filename_component(app ${A_APP} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_filename_component(expect ${A_EXPECT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(disk_audio)
  if(DEFINED A_DISK_AUDIO_PEAK)
    set(disk_audio --disk-audio ${A_DISK_AUDIO_PEAK})
  endif()
  set(window)
  if(A_WINDOW)
    set(A_XVFB ON)
  endif()
  if(A_XVFB OR DEFINED A_DRIVE OR A_SEED OR A_BUS)
    set(window --work ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
    foreach(seed ${A_SEED})
      list(APPEND window --seed ${seed})
    endforeach()
  endif()
  if(A_XVFB OR DEFINED A_DRIVE)
    list(APPEND window --xvfb)
  endif()
  if(DEFINED A_SCREEN)
    list(APPEND window --screen ${A_SCREEN})
  endif()
  foreach(variable ${A_ENV})
    list(APPEND window --env ${variable})
  endforeach()
  if(DEFINED A_DRIVE)
    list(APPEND window --drive $<TARGET_FILE:vh_xdrive> ${A_DRIVE})
  endif()
  if(A_BUS)
    list(APPEND window --bus $<TARGET_FILE:vh_notify_stub>)
  endif()
  if(A_PIXELS)
    get_filename_component(pixels ${A_PIXELS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND window --pixels ${pixels})
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
  set(run --expect ${expect} ${disk_audio} ${window} -- $<TARGET_FILE:vornhaven> run ${app} --work ${work} ${A_ARGS})
  add_test(NAME guest.${name} COMMAND ${VH_PYTHON} ${VH_GUEST_TESTER} ${run})
  set_tests_properties(guest.${name} PROPERTIES LABELS guest TIMEOUT 120)
  if(VH_PLAIN_PASS)
    # The same run with the plain engine, in a work folder of its own (paths into the work folder
    # that the window script or the arguments name move with it).
    string(REPLACE "${work}" "${CMAKE_CURRENT_BINARY_DIR}/${name}.plain.work" run "${run}")
    add_test(NAME plain.${name} COMMAND ${VH_PYTHON} ${VH_GUEST_TESTER} ${VH_PLAIN_TESTER_ENV} ${run})
    set_tests_properties(plain.${name} PROPERTIES LABELS plain TIMEOUT 120)
  endif()
endfunction()

# set_guest_test_property(name property value): the property of the test that add_guest_test(name ...)
# registered and of its plain variant, as far as they exist (a value holding ";" stays whole).
function(set_guest_test_property name property value)
  foreach(test guest.${name} plain.${name})
    if(TEST ${test})
      set_tests_properties(${test} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
endfunction()

# add_guest_fatal_tests(TEST_PREFIX p APP_PREFIX a SOURCE src [XVFB] [BY_NAME] [INFO key=value ...] CASES "name|text" ...):
# one app per case, built with -DFATAL_<name>, that prints "before" and then stops with the guest
# crash text; XVFB runs them on a private X server, INFO goes to every app's Info.plist. BY_NAME
# builds the program once and bundles it under each case's app name (<a>_<name>, which the program
# reads from argv[0] to choose its case), for long tables.
# The executable of the armv7 app `from` (add_guest_app) bundled again as the app `name`.
function(_vh_guest_rebundle name from)
  set(app_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.app)
  set_property(GLOBAL PROPERTY VH_GUEST_APP_${name} ${app_dir})
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${from}.objs/armv7/${from})
  set(bundle_args --app ${app_dir} --exe ${exe} --name ${name} --min-os 5.0)
  foreach(kv ${ARGN})
    list(APPEND bundle_args --info ${kv})
  endforeach()
  add_custom_command(OUTPUT ${app_dir}/${name} ${app_dir}/Info.plist
    COMMAND ${VH_PYTHON} ${VH_GUEST_BUNDLER} ${bundle_args}
    DEPENDS ${exe} ${VH_GUEST_BUNDLER}
    COMMENT "Bundling guest app ${name}.app"
    VERBATIM)
  add_custom_target(guest_app_${name} ALL DEPENDS ${app_dir}/${name} ${app_dir}/Info.plist)
endfunction()

function(add_guest_fatal_tests)
  cmake_parse_arguments(A "XVFB;BY_NAME" "TEST_PREFIX;APP_PREFIX;SOURCE" "CASES;INFO" ${ARGN})
  set(display)
  if(A_XVFB)
    set(display XVFB)
  endif()
  set(info)
  if(A_INFO)
    set(info INFO ${A_INFO})
  endif()
  if(A_BY_NAME)
    add_guest_app(${A_APP_PREFIX} SOURCES ${A_SOURCE} ${info})
  endif()
  foreach(entry ${A_CASES})
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} name)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${entry}" ${start} -1 text)
    set(expect ${CMAKE_CURRENT_BINARY_DIR}/fatal_${name}.expect)
    file(WRITE ${expect} "--- stdout\nbefore\n--- stderr contains\nguest crash: ${text}\n--- status 101\n")
    if(A_BY_NAME)
      _vh_guest_rebundle(${A_APP_PREFIX}_${name} ${A_APP_PREFIX} ${A_INFO})
    else()
      add_guest_app(${A_APP_PREFIX}_${name} SOURCES ${A_SOURCE} CFLAGS -DFATAL_${name} ${info})
    endif()
    add_guest_test(${A_TEST_PREFIX}.fatal.${name} APP ${A_APP_PREFIX}_${name} EXPECT ${expect} ${display})
  endforeach()
endfunction()
