// The wrap of serialWrite that stamps each call (see the header).
#include "support/serial_write_stamps.h"

#include <mmsystem.h>

#include <mutex>

namespace serial_write_stamps {

namespace {

std::mutex stampsLock;
std::vector<StampedWrite> stamps;

}  // namespace

std::vector<StampedWrite> take() {
  std::lock_guard<std::mutex> lock(stampsLock);
  std::vector<StampedWrite> taken;
  taken.swap(stamps);
  return taken;
}

}  // namespace serial_write_stamps

// serialWrite(HWND, const char*, DWORD) as the linker names it.
extern "C" void __real__Z11serialWriteP6HWND__PKcm(HWND window, const char* bytes, DWORD count);
extern "C" void __wrap__Z11serialWriteP6HWND__PKcm(HWND window, const char* bytes, DWORD count) {
  const DWORD began = timeGetTime();
  __real__Z11serialWriteP6HWND__PKcm(window, bytes, count);
  const DWORD returned = timeGetTime();
  std::lock_guard<std::mutex> lock(serial_write_stamps::stampsLock);
  serial_write_stamps::stamps.push_back({began, returned, std::string(bytes, count)});
}
