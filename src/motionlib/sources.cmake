# Motion-control library binding.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_WIN_SOURCES
  ${dir}/motion_controller.cpp
  ${dir}/motion_library.cpp
)
