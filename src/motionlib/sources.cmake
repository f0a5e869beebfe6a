# Motion-control library binding.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_WIN_SOURCES ${dir}/motion_library.cpp)
