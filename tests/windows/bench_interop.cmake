# Our stand-in tftp.exe against Debian's TFTP server in.tftpd (tftpd-hpa):
# one server for the group, on a free loopback port in a folder of its own
# (bench_interop_tftpd.py), started and stopped by scripts/bench-daemon.
# Without in.tftpd the fixture is left out and the test skips, saying why.
set(bench_interop_properties "")
if(EXISTS /usr/sbin/in.tftpd)
  add_bench_fixture(reference_tftpd /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/bench_interop_tftpd.py
                    ${CMAKE_BINARY_DIR}/wine/reference-tftp-root READY)
  set(bench_interop_properties ENVIRONMENT VYR_REFERENCE_TFTP_READY=${reference_tftpd_ready}
      FIXTURES_REQUIRED reference_tftpd)
endif()

add_executable(bench_interop_test bench_interop_test.cpp)
target_link_libraries(bench_interop_test PRIVATE sim_bench gtest_main)
gtest_discover_tests(bench_interop_test DISCOVERY_TIMEOUT 300 PROPERTIES LABELS windows ${bench_interop_properties})
