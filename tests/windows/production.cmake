# Production tests and adjustments: the BRK-320 dialog with a stand-in
# controller behind the API entry table; the adjustment dialogs, the DAC test
# and the BRK-310 command with the far end of COM2 as the controller.
set(kvdlg_path ${CMAKE_BINARY_DIR}/station/kvdlg32.dll)

add_windows_test(production_brk320_test production_brk320_test.cpp)
target_compile_definitions(production_brk320_test PRIVATE VYR_KVDLG_PATH="${kvdlg_path}")

add_windows_test(production_serial_test production_serial_test.cpp TIMED PROPERTIES ${far_end_properties})
target_compile_definitions(production_serial_test PRIVATE VYR_KVDLG_PATH="${kvdlg_path}")

# The lamps come from the simulation dialogs library once it is built here.
foreach(test production_brk320_test production_serial_test)
  if(TARGET kvdlg32)
    add_dependencies(${test} kvdlg32)
  endif()
endforeach()
