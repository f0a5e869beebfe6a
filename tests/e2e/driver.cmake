# The automation driver's own protocol: its help, one line a verb, and the
# answer to a verb it does not know.
add_e2e_test(e2e_driver_protocol_test driver_protocol_test.cpp)
