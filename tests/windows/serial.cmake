# The serial line of the Wine prefix itself: COM2 on its far end's pseudo-terminal.
add_windows_test(serial_far_end_test serial_far_end_test.cpp PROPERTIES ${far_end_properties})

# Serial connection and transfers.
add_windows_test(serial_connection_test serial_connection_test.cpp TIMED PROPERTIES ${far_end_properties})

# A far end on COM3 that vanishes with its client, as a pulled USB-serial
# adapter does: the reader thread on a dead port.
if(VYR_HOST_BUILD_DIR)
  add_fixture(vanishing_end_com3 ${VYR_HOST_BUILD_DIR}/fixtures/pty-vanishing-end
                    ${CMAKE_BINARY_DIR}/wine/ports/com3 0 READY)
  add_windows_test(serial_dead_port_test serial_dead_port_test.cpp TIMED PROPERTIES
                   ENVIRONMENT VYR_VANISHING_END_READY=${vanishing_end_com3_ready}
                   FIXTURES_REQUIRED vanishing_end_com3)
endif()

# The reader thread's waiting path and the modem lines, on COM2's far end.
add_windows_test(serial_waiting_path_test serial_waiting_path_test.cpp TIMED PROPERTIES
                 ${far_end_properties})
