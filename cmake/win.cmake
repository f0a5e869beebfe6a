# MinGW-w64 i686 tree: everything that runs under Windows (here: Wine).
add_compile_options(-Wall -Wextra)

# Reproducible binaries: two builds of one commit give the same bytes in any
# folder at any time. No link time stamp in the PE header, and no build
# folder in the objects (__FILE__ and debug paths are relative to the
# source and build trees).
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
add_link_options(-Wl,--no-insert-timestamp)

# GoogleTest from the sources that Debian's googletest package installs.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
# Test programs are listed under Wine when CTest runs, not while building:
# a slow Wine start (a new prefix, a busy machine) then cannot break the build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

include(src/core.cmake)
add_subdirectory(src)

add_subdirectory(tests/fixtures)
add_subdirectory(bench)
add_subdirectory(tests/e2e/driver)

foreach(dir sim/kvapi sim/tools tests/windows)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()
