# Application shell.
add_windows_test(settings_file_test settings_file_test.cpp)
