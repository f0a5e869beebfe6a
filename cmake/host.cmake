# Native tree: platform-free code and the virtual controller, under
# AddressSanitizer and UndefinedBehaviorSanitizer.
find_package(GTest REQUIRED)
include(GoogleTest)

add_compile_options(-Wall -Wextra -g -O1 -fno-omit-frame-pointer
                    -fsanitize=address,undefined -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)

# Platform-free station logic (files that do not include windows.h).
include(src/core.cmake)
# The platform-free parts of the simulation library and the stand-in tools.
include(sim/kvapi/protocol.cmake)
include(sim/tools/protocol.cmake)

add_subdirectory(sim/modem_lines)
add_subdirectory(tests/fixtures)

foreach(dir sim/controller tests/native tests/e2e bench)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()
