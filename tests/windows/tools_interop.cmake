# Our stand-in tftp.exe against Debian's TFTP server in.tftpd (tftpd-hpa):
# one server for the group, on a free loopback port in a folder of its own
# (tests/fixtures/reference_tftpd.py), started and stopped by scripts/fixture.
# Without in.tftpd the fixture is left out and the test skips, saying why.
set(tools_interop_properties "")
if(EXISTS /usr/sbin/in.tftpd)
  add_fixture(reference_tftpd /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/fixtures/reference_tftpd.py
                    ${CMAKE_BINARY_DIR}/wine/reference-tftp-root READY)
  set(tools_interop_properties ENVIRONMENT VYR_REFERENCE_TFTP_READY=${reference_tftpd_ready}
      FIXTURES_REQUIRED reference_tftpd)
endif()

add_executable(tools_interop_test tools_interop_test.cpp)
target_link_libraries(tools_interop_test PRIVATE windows_test_support gtest_main)
use_sim_build(tools_interop_test)
gtest_discover_tests(tools_interop_test DISCOVERY_TIMEOUT 300 PROPERTIES LABELS windows ${tools_interop_properties})
