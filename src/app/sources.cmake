# Application shell: start-up, main window and dispatch, settings file, options.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_CORE_SOURCES ${dir}/settings_values.cpp)
list(APPEND STATION_CORE_SOURCES ${dir}/options_fields.cpp)
list(APPEND STATION_WIN_SOURCES
  ${dir}/main_window.cpp
  ${dir}/options_dialog.cpp
  ${dir}/settings_file.cpp
  ${dir}/settings_table.cpp
)
