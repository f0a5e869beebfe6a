# The production commands of the real station: the BRK-320 board test
# against the virtual controller's axes (report box, lamps, injected faults),
# and the KVCL lines of BRK-310, the DAC test and the DAC offset and digital
# pot dialogs as the controller's console receives them.
add_e2e_test(e2e_production_brk320_test production_brk320_test.cpp)
add_e2e_test(e2e_production_serial_test production_serial_test.cpp)
