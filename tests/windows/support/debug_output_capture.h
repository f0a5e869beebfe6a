// Collecting what this process writes with OutputDebugString, as a debugger
// would see it.
#pragma once

#include <windows.h>

#include <string>

namespace debug_output_capture {

// Collects what this process writes with OutputDebugString while it lives
// (the text travels in the exception DBG_PRINTEXCEPTION_C, seen here by a
// vectored handler before the system handles it). One at a time.
class DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  std::string text() const;

 private:
  void* handler_;
};

}  // namespace debug_output_capture
