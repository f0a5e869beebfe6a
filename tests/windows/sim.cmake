# Simulation libraries and stand-in tools: the libraries' exports and the
# variants, the lamp class and the about box, the settings lookup, and the
# calls and transfers against a virtual controller: the native vyr-eth-sim
# of the host tree, started once for the group (ports picked freely and
# named in its ready file; its console linked as COM4; its sandbox under
# wine/sim-root). Tests that use it share one lock, since they change its
# mode and faults.

# Where the test programs find what this tree built of the simulation: the
# libraries beside the station, their variants, the stand-in tools.
function(use_sim_build name)
  target_compile_definitions(${name} PRIVATE
    SIM_STATION_DIR="${CMAKE_BINARY_DIR}/station"
    SIM_VARIANTS_DIR="${CMAKE_BINARY_DIR}/variants"
    SIM_TOOLS_DIR="${CMAKE_BINARY_DIR}/tools")
  add_dependencies(${name} kvapi32 kvdlg32 kvapi32_lacking_last kvdlg32_lacking_one tftp ncftpput)
endfunction()

set(sim_root ${CMAKE_BINARY_DIR}/wine/sim-root)
set(sim_controller_properties "")
if(VYR_HOST_BUILD_DIR)
  add_fixture(sim_controller
                    sh -c "rm -rf \"$0\" && mkdir -p \"$1\" && shift && exec \"$@\""
                    ${sim_root} ${CMAKE_BINARY_DIR}/wine/ports
                    ${VYR_HOST_BUILD_DIR}/sim/controller/vyr-eth-sim
                    --tftp-port 0 --ftp-port 0 --motion-port 0 --control-port 0 --root ${sim_root}
                    --link ${CMAKE_BINARY_DIR}/wine/ports/com4 --ready-file READY)
  set(sim_controller_properties ENVIRONMENT VYR_SIM_READY=${sim_controller_ready}
      FIXTURES_REQUIRED sim_controller RESOURCE_LOCK vyr_sim_controller)
endif()

# Debian's FTP server library as a reference server for ncftpput.exe, when
# python3-pyftpdlib is installed (the test says so and skips otherwise).
set(sim_reference_properties "")
execute_process(COMMAND /usr/bin/python3 -c "import pyftpdlib" RESULT_VARIABLE no_pyftpdlib
                OUTPUT_QUIET ERROR_QUIET)
if(no_pyftpdlib EQUAL 0)
  add_fixture(sim_reference_ftp /usr/bin/python3
                    ${CMAKE_SOURCE_DIR}/tests/fixtures/reference_ftp_server.py
                    ${CMAKE_BINARY_DIR}/wine/reference-ftp-root READY)
  set(sim_reference_properties ENVIRONMENT VYR_REFERENCE_FTP_READY=${sim_reference_ftp_ready}
      FIXTURES_REQUIRED sim_reference_ftp)
endif()

# add_sim_test(NAME SOURCES... [CONTROLLER|REFERENCE]): one test program;
# CONTROLLER for those that need the virtual controller, REFERENCE for those
# that need the reference FTP server.
function(add_sim_test name)
  cmake_parse_arguments(arg "CONTROLLER;REFERENCE" "" "" ${ARGN})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE windows_test_support vyr_sim_common gtest_main)
  use_sim_build(${name})
  set(properties LABELS windows)
  if(arg_CONTROLLER)
    list(APPEND properties ${sim_controller_properties})
  endif()
  if(arg_REFERENCE)
    list(APPEND properties ${sim_reference_properties})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300 PROPERTIES ${properties})
endfunction()

add_sim_test(sim_exports_test sim_exports_test.cpp)
add_sim_test(sim_lamp_test sim_lamp_test.cpp)
add_sim_test(sim_settings_test sim_settings_test.cpp)
add_sim_test(sim_protocol_test sim_protocol_test.cpp ${CMAKE_SOURCE_DIR}/sim/kvapi/motion_protocol.cpp)
add_sim_test(sim_motion_test sim_motion_test.cpp CONTROLLER)
add_sim_test(sim_tools_test sim_tools_test.cpp CONTROLLER)
add_sim_test(sim_interop_test sim_interop_test.cpp REFERENCE)
target_link_libraries(sim_protocol_test PRIVATE sim_tool_support)
