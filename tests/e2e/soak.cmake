# The serial connection under a soak: the short version as a test (the long
# one is a figures' program, bench/soak_bench.cpp).
add_e2e_test(e2e_soak_test soak_test.cpp)
