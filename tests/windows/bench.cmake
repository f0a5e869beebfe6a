# The test bench itself.
add_windows_test(serial_bench_test serial_bench_test.cpp PROPERTIES ${far_end_properties})
