# Controller maintenance: transfer tools, image transfer, file loading,
# firmware version, boot-monitor operations. The stand-in tool
# (maintenance_test_tool) is copied by the tests into scratch folders as
# ncftpput.exe and tftp.exe.
foreach(area transfer_tools image_transfer file_loading firmware_version boot_monitor)
  add_windows_test(maintenance_${area}_test maintenance_${area}_test.cpp)
  add_dependencies(maintenance_${area}_test maintenance_test_tool)
endforeach()

# The one slow case (a tool that outlives the 60-second deadline) touches
# only its own scratch folders, so it runs beside the other tests instead of
# holding their lock for a minute; but its wait is a busy one, so it holds the
# timed tests' lock: they run before or after it.
add_executable(maintenance_tool_deadline_test maintenance_tool_deadline_test.cpp)
target_link_libraries(maintenance_tool_deadline_test PRIVATE windows_test_support station_resources
                                                             gtest_main)
add_dependencies(maintenance_tool_deadline_test maintenance_test_tool)
gtest_discover_tests(maintenance_tool_deadline_test DISCOVERY_TIMEOUT 300
                     PROPERTIES LABELS windows TIMEOUT 200 RESOURCE_LOCK timed_tests)

# The boot monitor commands on the serial line, with the test as the far end
# of COM2.
add_windows_test(maintenance_serial_line_test maintenance_serial_line_test.cpp TIMED
                 PROPERTIES ${far_end_properties})
# Its pauses are stamped where the station makes them (support/serial_write_stamps).
target_link_options(maintenance_serial_line_test PRIVATE -Wl,--wrap=_Z11serialWriteP6HWND__PKcm)
add_dependencies(maintenance_serial_line_test maintenance_test_tool)
