# Controller maintenance end to end: the boot-monitor sequences with their
# bytes and pauses and the images they bring into the virtual controller,
# the image transfer with its file dialog and failures, the configuration,
# FPGA and macro loads into the running firmware, and the version box.
add_e2e_test(e2e_maintenance_boot_monitor_test maintenance_boot_monitor_test.cpp)
add_e2e_test(e2e_maintenance_image_transfer_test maintenance_image_transfer_test.cpp)
add_e2e_test(e2e_maintenance_file_loading_test maintenance_file_loading_test.cpp)
add_e2e_test(e2e_maintenance_firmware_version_test maintenance_firmware_version_test.cpp)
