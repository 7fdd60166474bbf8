# Build recipes shared by the project's CMakeLists. Every folder they are given must hold
# sources: a folder without any stops the configuration instead of leaving a target out.

# kv_sources_of(OUT DIR...): every .cpp in the given folders (not recursive); fails when one of
# them has none.
function(kv_sources_of out)
  set(sources "")
  foreach(dir IN LISTS ARGN)
    file(GLOB dir_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    if(NOT dir_sources)
      message(FATAL_ERROR "${dir} holds no .cpp file")
    endif()
    list(APPEND sources ${dir_sources})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# kv_add_library(NAME DIRS dir... [DEPS libs...])
# A static library made of every .cpp in the given folders, with the project root on the
# include path, so headers are included as "dsp/WeightingFilter.h".
function(kv_add_library name)
  cmake_parse_arguments(KV "" "" "DIRS;DEPS" ${ARGN})
  kv_sources_of(sources ${KV_DIRS})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(KV_DEPS)
    target_link_libraries(${name} PUBLIC ${KV_DEPS})
  endif()
  # Under the sanitizers the libraries are still optimised a little: the tests spend most of
  # their time in them (the editor's images decoded and scaled at each construction of the
  # plug-in, kvhost runs, the engine, the drawing) and the slowest take about 30 % less CPU
  # time at -O1, while a library file's compile time, mostly parsing, grows by about a tenth.
  # The tests' own files, mostly generated code, stay unoptimised (-O1 would add 60 % to them).
  if(KORVANELLE_SANITIZE)
    target_compile_options(${name} PRIVATE -O1)
  endif()
endfunction()

# kv_add_plugin_module(NAME SOURCES src... DEPS libs...)
# A plug-in module as a host loads it (NAME.so in <build>/modules), with the module entry
# points of the host library. Its calls stay inside the module even when the host exports
# symbols of the same names (the dynamic list binds every symbol locally), except those of the
# window system: a host that exports it (kvhost) lends the module its one event loop and
# scripted services, so that the editor's timer runs on the loop the host advances.
function(kv_add_plugin_module name)
  cmake_parse_arguments(KV "" "" "SOURCES;DEPS" ${ARGN})
  set(list_file "${PROJECT_SOURCE_DIR}/modules/SharedWindowSystem.list")
  add_library(${name} MODULE ${KV_SOURCES} $<TARGET_OBJECTS:kv_hostlib_entry>)
  target_link_libraries(${name} PRIVATE ${KV_DEPS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_options(${name} PRIVATE "-Wl,--dynamic-list=${list_file}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${list_file}")
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
                        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/modules")
  # Under the sanitizers a host's dlclose leaves the module mapped, as glibc already does for a
  # gcc-built one (its unique symbols pin it): the leak checker then still sees the memory that
  # the module's globals hold at exit, instead of reporting it lost with the unmapped module, and
  # the libraries the module brought in (cairo) stay loaded for the TSan suppressions naming them.
  if(KORVANELLE_SANITIZE OR KORVANELLE_TSAN)
    target_link_options(${name} PRIVATE "-Wl,-z,nodelete")
  endif()
endfunction()

# kv_host_modules(TARGET [WHOLE_WINDOW_SYSTEM])
# Makes an executable a host of plug-in modules: it links the host driver and exports its
# symbols, so that modules resolve the host entry points in it. WHOLE_WINDOW_SYSTEM links
# the whole window system in (and so exports it), for a host that calls little of it itself
# but lends it to the modules' editors.
function(kv_host_modules target)
  cmake_parse_arguments(KV "WHOLE_WINDOW_SYSTEM" "" "" ${ARGN})
  target_link_libraries(${target} PRIVATE kv_hostdriver)
  if(KV_WHOLE_WINDOW_SYSTEM)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,kv_platform_wsys>")
  endif()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# kv_test_compile_settings(TARGET): how a test executable's own files are compiled.
function(kv_test_compile_settings name)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # In the release build the code under test is fully optimised; the tests' own files, most of
  # whose compile time goes to optimising the code their checks expand to, need no more than
  # -O1 (a quarter less compile time, and they still run in a fraction of the build's time).
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1>)
endfunction()

# Built with clang (the sanitizer builds), the test executables reuse one precompiled header of
# GoogleTest and GoogleMock: parsing them is half of an unoptimised test file's compile time
# (1 s of 2). It is made by an executable of no tests of its own, compiled as the tests are,
# since a precompiled header serves only files compiled with the options it was made with.
# gcc's precompiled header would lose the standard headers' standing as system headers, and
# its false array-bounds warnings about inlined std::string code would stop the build.
function(kv_test_header_host)
  if(TARGET kv_test_headers OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_executable(kv_test_headers "${PROJECT_SOURCE_DIR}/tests/support/TestHeaders.cpp")
  kv_test_compile_settings(kv_test_headers)
  target_precompile_headers(kv_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# kv_add_test(NAME SOURCES src... [DEPS libs...] [LABEL label])
# One GoogleTest executable, each of its tests registered with ctest. ctest starts it once per
# test, so it is linked at a fixed address: a position-independent one has the loader apply
# all its relocations at every start (about a million under the sanitizers: an empty run of
# the largest takes 0.38 s of CPU time that way and 0.14 s without them).
function(kv_add_test name)
  cmake_parse_arguments(KV "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${KV_SOURCES})
  target_link_libraries(${name} PRIVATE ${KV_DEPS})
  kv_test_compile_settings(${name})
  kv_test_header_host()
  if(TARGET kv_test_headers)
    target_precompile_headers(${name} REUSE_FROM kv_test_headers)
  endif()
  target_link_options(${name} PRIVATE -no-pie)
  set(properties TIMEOUT 600)
  if(KV_LABEL)
    list(APPEND properties LABELS ${KV_LABEL})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# kv_add_test_dir(NAME DIR... [DEPS libs...] [LABEL label])
# One GoogleTest executable from every .cpp in the given folders.
function(kv_add_test_dir name)
  cmake_parse_arguments(KV "" "LABEL" "DEPS" ${ARGN})
  kv_sources_of(sources ${KV_UNPARSED_ARGUMENTS})
  kv_add_test(${name} SOURCES ${sources} DEPS ${KV_DEPS} LABEL ${KV_LABEL})
endfunction()

# kv_add_alloc_test(NAME SOURCES src... [DEPS libs...] [LABEL label])
# A test that watches allocations: the global operator new and delete are replaced by the
# counting and failing ones of tests/support/alloc, so it is an executable of its own.
function(kv_add_alloc_test name)
  cmake_parse_arguments(KV "" "LABEL" "SOURCES;DEPS" ${ARGN})
  kv_add_test(${name} SOURCES ${KV_SOURCES}
              "${PROJECT_SOURCE_DIR}/tests/support/alloc/CountingAllocator.cpp"
              DEPS ${KV_DEPS} LABEL ${KV_LABEL})
endfunction()
