# Serial terminal: COM port and reader thread, transfers and typed keys, the
# terminal's window side, serial settings dialog.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_CORE_SOURCES
  ${dir}/line_settings.cpp
  ${dir}/reader_loop.cpp
  ${dir}/serial_settings_fields.cpp
)
list(APPEND STATION_WIN_SOURCES
  ${dir}/serial_connection.cpp
  ${dir}/serial_io.cpp
  ${dir}/serial_settings_dialog.cpp
  ${dir}/terminal.cpp
)
