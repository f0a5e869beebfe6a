# Start-up, library binding, main window, connection, exit.
add_e2e_test(e2e_shell_test shell_test.cpp)
