# Application shell.
add_windows_test(settings_file_test settings_file_test.cpp)
add_windows_test(resources_test resources_test.cpp)
target_link_libraries(resources_test PRIVATE version)
# The main window in the test's own process: options dialog, file commands'
# terminal lines, the window's own boxes.
add_windows_test(app_main_window_test app_main_window_test.cpp)
