# Application shell.
add_windows_test(settings_file_test settings_file_test.cpp)
add_windows_test(resources_test resources_test.cpp)
target_link_libraries(resources_test PRIVATE version)
