# The simulation library's platform-free part: the motion endpoint's request
# and reply lines and the loopback address check. Built by the Windows tree
# (sim/kvapi) and by the fuzzing tree (tests/fuzz), which include this list.
add_library(kvsim_protocol STATIC
  ${CMAKE_CURRENT_LIST_DIR}/loopback_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion_protocol.cpp
)
target_include_directories(kvsim_protocol PUBLIC ${CMAKE_CURRENT_LIST_DIR})
