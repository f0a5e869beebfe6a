# Our stand-in tftp.exe against Debian's TFTP server in.tftpd (tftpd-hpa):
# one server for the group, on a free loopback port in a folder of its own
# (bench_interop_tftpd.py), started and stopped by scripts/bench-daemon.
# Without in.tftpd the fixture is left out and the test skips, saying why.
set(bench_interop_properties "")
if(EXISTS /usr/sbin/in.tftpd)
  set(tftpd_pidfile ${CMAKE_BINARY_DIR}/wine/reference-tftpd.pid)
  add_test(NAME bench_interop_tftpd_start
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/bench-daemon start ${tftpd_pidfile} ${tftpd_pidfile}.ready
                   /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/bench_interop_tftpd.py
                   ${CMAKE_BINARY_DIR}/wine/reference-tftp-root ${tftpd_pidfile}.ready)
  add_test(NAME bench_interop_tftpd_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/bench-daemon stop ${tftpd_pidfile})
  set_tests_properties(bench_interop_tftpd_start PROPERTIES FIXTURES_SETUP reference_tftpd)
  set_tests_properties(bench_interop_tftpd_stop PROPERTIES FIXTURES_CLEANUP reference_tftpd)
  set(bench_interop_properties ENVIRONMENT VYR_REFERENCE_TFTP_READY=${tftpd_pidfile}.ready
      FIXTURES_REQUIRED reference_tftpd)
endif()

add_executable(bench_interop_test bench_interop_test.cpp)
target_link_libraries(bench_interop_test PRIVATE sim_bench gtest_main)
gtest_discover_tests(bench_interop_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS windows ${bench_interop_properties})
