# The serial connection under a soak: the short version as a test, and the
# long one as a bench program of scripts/bench (figures, not a test).
add_e2e_test(e2e_soak_test soak_test.cpp soak_cycles.cpp)
add_executable(station-soak-bench soak_bench.cpp soak_cycles.cpp)
target_link_libraries(station-soak-bench PRIVATE e2e_support)
set_target_properties(station-soak-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
