# Platform-free station logic: files without windows.h, built in both trees
# (natively under sanitizers for the tests, and into the station).
add_library(station_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/app/settings_values.cpp
)
target_include_directories(station_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
