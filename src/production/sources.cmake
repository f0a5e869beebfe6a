# Production tests and adjustments.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_WIN_SOURCES ${dir}/production_pending.cpp)
