# The station's state record, the ground floor: every subsystem includes it,
# it includes nothing else of the station. The terminal's screen and view
# records with their logic are platform-free.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_CORE_SOURCES ${dir}/terminal_screen.cpp)
list(APPEND STATION_WIN_SOURCES ${dir}/app_state.cpp)
