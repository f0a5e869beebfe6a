# The stand-in tools' platform-free part: FTP reply lines and the passive
# address, TFTP packets and the sender's steps. Built by the Windows tree
# (sim/tools) and by the fuzzing tree (tests/fuzz), which include this list.
add_library(sim_tool_protocol STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ftp_replies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tftp_put.cpp
)
target_include_directories(sim_tool_protocol PUBLIC ${CMAKE_CURRENT_LIST_DIR})
