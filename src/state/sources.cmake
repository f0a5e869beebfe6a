# The station's state record, the ground floor: every subsystem includes it,
# it includes nothing else of the station.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_WIN_SOURCES ${dir}/app_state.cpp)
