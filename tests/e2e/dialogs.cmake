# The serial settings and options dialogs of the real station, driven by
# control id; what they store is read back from the dialogs, the console
# line and the settings file at exit.
add_e2e_test(e2e_dialogs_serial_settings_test dialogs_serial_settings_test.cpp)
add_e2e_test(e2e_dialogs_options_test dialogs_options_test.cpp)
