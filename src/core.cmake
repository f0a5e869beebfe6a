# The station's sources, listed per subsystem in each folder's sources.cmake:
# STATION_CORE_SOURCES are platform-free (no windows.h) and are built in both
# trees (natively under sanitizers for the tests); STATION_WIN_SOURCES are the
# Win32 code, built only in the Windows tree (src/CMakeLists.txt).
set(STATION_CORE_SOURCES)
set(STATION_WIN_SOURCES)
foreach(subsystem state motionlib serial maintenance production app)
  include(${CMAKE_CURRENT_LIST_DIR}/${subsystem}/sources.cmake)
endforeach()

add_library(station_core STATIC ${STATION_CORE_SOURCES})
# src/ for the station's headers, the repository root for the resource ids
# in res/ (platform-free headers shared with the resource scripts).
target_include_directories(station_core PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
