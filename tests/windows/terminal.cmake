# Serial terminal: the screen in a real window (painting, font, scroll bars,
# caret, typing) and writes from several threads.
add_windows_test(terminal_test terminal_window_test.cpp terminal_threads_test.cpp)
