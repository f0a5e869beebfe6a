# Serial connection and transfers.
add_windows_test(serial_connection_test serial_connection_test.cpp PROPERTIES ${far_end_properties})
