# Controller maintenance: boot-monitor operations, transfer tools, image
# transfer, file loading, firmware version.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_WIN_SOURCES ${dir}/maintenance_pending.cpp)
