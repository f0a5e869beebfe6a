// The station's serial writes as the station makes them: a test program
// linked with the linker wrapping serialWrite (-Wl,--wrap, as
// maintenance.cmake links maintenance_serial_line_test) gets each call's bytes with the times it
// began and returned, so that the pauses between commands are measured where the station makes
// them, without the line's delivery delay.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace serial_write_stamps {

struct StampedWrite {
  DWORD began;     // timeGetTime when serialWrite was called
  DWORD returned;  // ...and when it returned
  std::string bytes;
};

// The writes since the last call, in order.
std::vector<StampedWrite> take();

}  // namespace serial_write_stamps
