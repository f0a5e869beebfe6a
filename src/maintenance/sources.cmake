# Controller maintenance: boot-monitor operations, transfer tools, image
# transfer, file loading, firmware version.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_CORE_SOURCES
  ${dir}/boot_monitor_sequences.cpp
  ${dir}/child_wait.cpp
  ${dir}/deadline_timer.cpp
  ${dir}/model_table.cpp
  ${dir}/tool_command_line.cpp
  ${dir}/transfer_messages.cpp
  ${dir}/version_file.cpp
)
list(APPEND STATION_WIN_SOURCES
  ${dir}/boot_monitor_ops.cpp
  ${dir}/file_loading.cpp
  ${dir}/file_open_dialog.cpp
  ${dir}/firmware_version.cpp
  ${dir}/image_transfer.cpp
  ${dir}/transfer_tools.cpp
)
