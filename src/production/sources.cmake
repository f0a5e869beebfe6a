# Production tests and adjustments.
set(dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND STATION_CORE_SOURCES
  ${dir}/brk320_axis_run.cpp
  ${dir}/kvcl_lines.cpp
)
list(APPEND STATION_WIN_SOURCES
  ${dir}/adjustment_dialog.cpp
  ${dir}/brk310_board.cpp
  ${dir}/brk320_dialog.cpp
  ${dir}/dac_dialog.cpp
  ${dir}/dac_pattern.cpp
  ${dir}/pot_dialog.cpp
)
