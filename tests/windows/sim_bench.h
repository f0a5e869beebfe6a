// Test bench of the simulation libraries and the stand-in tools: the
// virtual controller started for the group (its ports from the ready file
// named by VYR_SIM_READY), its control interface over Winsock, typing on
// its console through COM4, child processes, scratch folders, and a call
// that measures what a __stdcall entry leaves on the stack.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The running virtual controller, or present == false when the bench has
// none (the host tree was not built).
struct SimController {
  bool present = false;
  int tftpPort = 0, ftpPort = 0, motionPort = 0, controlPort = 0;
  std::string root;  // its sandbox folder (a Unix path; readable as is under Wine)
};
SimController simController();

// One request on the control interface; the reply lines up to and
// including the closing "ok..." or "err..." line (empty on no connection).
std::vector<std::string> controlRequest(const SimController& sim, const std::string& request);
// The last line of the reply ("ok ...", "err ...").
std::string controlStatus(const SimController& sim, const std::string& request);
// A state value ("get KEY" without the "ok ").
std::string controlValue(const SimController& sim, const std::string& key);
// Back to power-on, faults cleared, then the given mode (pmon or firmware);
// false when the controller did not agree.
bool prepareController(const SimController& sim, const char* mode);

// Types text on the controller's console through COM4, as the station does
// on its COM port; false when the port cannot be used.
bool typeOnConsole(const std::string& text);

// Polls a state value until it equals `want` or the time is up.
bool waitForValue(const SimController& sim, const std::string& key, const std::string& want,
                  DWORD timeoutMs);

// A Windows path for a Unix path of the build tree (drive Z: is /).
std::string windowsPath(const std::string& unixPath);

// A loopback TCP port nobody listens on (bound, read, released).
int freeTcpPort();

struct ChildRun {
  bool started = false;
  bool ended = false;  // within the time
  DWORD exitCode = 0;
  std::string output;  // stdout and stderr together
};
// Runs a command line as a child process without a window, like the
// station does, and waits at most timeoutMs (a child still running then is
// ended by its handle).
ChildRun runChild(const std::string& commandLine, DWORD timeoutMs);

// A fresh folder under the temporary folder, removed with its files.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }  // ends with a backslash
  std::string write(const std::string& name, const std::string& bytes) const;  // full path

 private:
  std::string path_;
};

std::string readWholeFile(const std::string& path);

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

// Arguments of a call as the stack words they occupy.
struct StackArguments {
  std::vector<uint32_t> words;
  StackArguments& integer(uint32_t value);
  StackArguments& pointer(const void* value);
  StackArguments& real(double value);
};

// Calls entry with the arguments pushed as a __stdcall caller pushes them;
// returns the bytes the entry left on the stack (0 when it removed exactly
// its arguments) and its result in *result.
int32_t callMeasuringStack(FARPROC entry, const StackArguments& arguments, int32_t* result);

// The names a module exports, from its export directory, in table order.
std::vector<std::string> exportedNames(HMODULE module);

// The entry names of the maker's libraries in the station's resolution order,
// from its entry lists (src/motionlib/api_entries.inc, dialogs_entries.inc).
const std::vector<std::string>& apiEntryNames();
const std::vector<std::string>& dialogsEntryNames();
