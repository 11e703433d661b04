# Shared build helpers.

# Adds each listed folder that has a CMakeLists.txt.
function(vn_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Warnings for our own targets (not for third-party code).
function(vn_target_warnings target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Revision text of the build: "<component>:<rev>" pairs.
function(vn_collect_build_info out)
  set(rev "unknown")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${CMAKE_SOURCE_DIR}/.git")
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE r
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND r)
      set(rev "${r}")
      execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE dirty ERROR_QUIET)
      if(dirty)
        set(rev "${rev}-dirty")
      endif()
    endif()
  endif()
  set(parts "")
  foreach(c main app qt av base usb upgrade netinfo platform upgrade_sdk prebuilt scripts test tools style)
    list(APPEND parts "${c}:${rev}")
  endforeach()
  list(JOIN parts " " text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# vn_add_test(<name> SOURCES ... [LIBS ...] [QT] [GUI] [XVFB] [NO_DISCOVER] [TIMEOUT s]
#             [LOCK name] [RUN_SERIAL])
#   QT:   link the shared test main that creates a QCoreApplication
#   GUI:  the test main creates an offscreen QGuiApplication
#   XVFB: run the whole binary under xvfb-run (one CTest test per binary)
#   LOCK: tests sharing a lock name never run at the same time (real-time pacing)
#   RUN_SERIAL: runs alone (a real-time measure that other tests' load would starve)
# Plain tests (no QT/GUI) use GoogleTest's own main.
# The command that runs a test binary on its own X display. -noreset: with the server's
# default reset when its last client leaves, a client still in its connection handshake
# (a window manager started beside a query tool) is dropped and never gets the display.
set(VN_XVFB_RUN xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")

function(vn_add_test name)
  cmake_parse_arguments(T "QT;GUI;XVFB;NO_DISCOVER;RUN_SERIAL" "TIMEOUT;LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vn_target_warnings(${name})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE vn_test_main_gui)
  elseif(T_QT)
    target_link_libraries(${name} PRIVATE vn_test_main_core)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(T_PROPS TIMEOUT ${T_TIMEOUT})
  if(T_LOCK)
    list(APPEND T_PROPS RESOURCE_LOCK ${T_LOCK})
  endif()
  if(T_RUN_SERIAL)
    list(APPEND T_PROPS RUN_SERIAL TRUE)
  endif()
  if(T_XVFB)
    # A display test draws (and often runs the whole program): it counts as four jobs, so a
    # parallel run keeps room for it and does not starve its timing-checked frames.
    list(APPEND T_PROPS PROCESSORS 4)
    add_test(NAME ${name} COMMAND ${VN_XVFB_RUN} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ${T_PROPS})
  elseif(T_NO_DISCOVER)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${T_PROPS})
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ${T_PROPS})
  endif()
endfunction()

# vn_add_fuzzer(<name> SOURCES ... [LIBS ...]): a libFuzzer target; its seed corpus is
# fuzz/corpus/<name>/. Binaries land in <build>/fuzz/bin so the test script finds them.
function(vn_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz/bin")
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${name})
endfunction()

# vn_add_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark program (not run by CTest).
function(vn_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench/bin")
endfunction()
