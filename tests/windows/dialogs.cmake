# Serial settings and options dialogs, from their templates in the test's
# own process (the line test plays the far end of COM2).
add_windows_test(dialogs_serial_settings_test dialogs_serial_settings_test.cpp
                 PROPERTIES ${far_end_properties})
