# Application shell: state record, start-up, main window, settings, options.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_CORE_SOURCES ${dir}/settings_values.cpp)
list(APPEND STATION_CORE_SOURCES ${dir}/options_fields.cpp)
list(APPEND STATION_WIN_SOURCES
  ${dir}/app_state.cpp
  ${dir}/main_window.cpp
  ${dir}/options_dialog.cpp
  ${dir}/settings_file.cpp
)
