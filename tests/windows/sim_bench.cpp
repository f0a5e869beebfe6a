// Test bench of the simulation libraries and tools (see the header).
#include <winsock2.h>

#include "sim_bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Built once per process as the function-local static in controlRequest, so WSAStartup for Winsock
// 2.2 runs before the first control socket is made.
struct WinsockStart {
  WinsockStart() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
};

// A reply line closes the reply when it starts with "ok" or "err"; only the prefix is compared, so
// "ok", "ok pmon" and "error x" all end it, while a shorter line such as "o" does not.
bool endsReply(const std::string& line) {
  return line.compare(0, 2, "ok") == 0 || line.compare(0, 3, "err") == 0;
}

}  // namespace

// The measuring call: saves ESP, pushes the argument words from the last to
// the first, calls, and returns (ESP before the pushes) - (ESP after the
// call), then restores ESP.
extern "C" int32_t measureStdcall(FARPROC entry, const uint32_t* words, uint32_t count,
                                  int32_t* result);
// Callee-saved EBX, ESI and EDI are kept on the frame. EBX holds ESP before the pushes, and ECX
// counts down from count, so words[count-1] is pushed first and words[0] ends lowest, as a
// __stdcall caller lays them out. After the call, EAX goes to *result. For example, two words (8
// bytes) with an entry ending in "ret 8" give 0, while an entry that leaves them gives 8.
asm(".text\n"
    ".globl _measureStdcall\n"
    "_measureStdcall:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 12(%ebp), %esi\n"
    "  movl 16(%ebp), %ecx\n"
    "  movl %esp, %ebx\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  pushl -4(%esi,%ecx,4)\n"
    "  decl %ecx\n"
    "  jmp 1b\n"
    "2:\n"
    "  call *8(%ebp)\n"
    "  movl 20(%ebp), %edx\n"
    "  movl %eax, (%edx)\n"
    "  movl %ebx, %eax\n"
    "  subl %esp, %eax\n"
    "  movl %ebx, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");

// Reads key=value lines from the file named by VYR_SIM_READY; lines without '=' and unknown keys
// are skipped. Without the variable, or with an unreadable file, every field keeps its default and
// present stays false.
SimController simController() {
  SimController sim;
  const char* ready = getenv("VYR_SIM_READY");
  if (ready == nullptr) return sim;
  std::ifstream in(ready);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "tftp_port") sim.tftpPort = atoi(value.c_str());
    if (key == "ftp_port") sim.ftpPort = atoi(value.c_str());
    if (key == "motion_port") sim.motionPort = atoi(value.c_str());
    if (key == "control_port") sim.controlPort = atoi(value.c_str());
    if (key == "root") sim.root = value;
  }
  // Only the control and motion ports decide presence; "control_port=5000" alone still gives
  // false, and atoi turns a non-numeric value into 0.
  sim.present = sim.controlPort != 0 && sim.motionPort != 0;
  return sim;
}

// Opens a new loopback connection to controlPort for each request, sends the request with a
// newline, and gathers complete lines until the closing ok/err line. If the connection fails, the
// result is empty. On a 10 second limit, a closed connection or a select error, it returns the
// lines gathered so far.
std::vector<std::string> controlRequest(const SimController& sim, const std::string& request) {
  static WinsockStart started;
  std::vector<std::string> lines;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(sim.controlPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return lines;
  }
  std::string bytes = request + "\n";
  send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
  std::string received;
  const DWORD start = GetTickCount();
  for (;;) {
    size_t end;
    // Splits off each newline-ended line. Bytes after the closing line, and a final partial line,
    // are never returned.
    while ((end = received.find('\n')) != std::string::npos) {
      lines.push_back(received.substr(0, end));
      received.erase(0, end + 1);
      if (endsReply(lines.back())) {
        closesocket(s);
        return lines;
      }
    }
    // Unsigned DWORD subtraction still gives the right elapsed time when the tick count wraps.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= 10000) break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    // Waiting in 200 ms slices lets the 10 second limit be checked again while the controller is
    // silent.
    timeval timeout = {0, 200000};
    if (select(0, &readable, nullptr, nullptr, &timeout) < 0) break;
    if (!FD_ISSET(s, &readable)) continue;
    char buffer[4096];
    int n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    received.append(buffer, n);
  }
  closesocket(s);
  return lines;
}

// Returns the closing line of a complete reply, the last line received when the reply was cut
// short, or an empty string when nothing came back.
std::string controlStatus(const SimController& sim, const std::string& request) {
  std::vector<std::string> lines = controlRequest(sim, request);
  return lines.empty() ? std::string() : lines.back();
}

// For example, "ok 42" gives "42", a bare "ok" gives "", "err unknown key" gives "(err unknown
// key)", and no reply gives "()".
std::string controlValue(const SimController& sim, const std::string& key) {
  std::string status = controlStatus(sim, "get " + key);
  if (status.compare(0, 2, "ok") != 0) return "(" + status + ")";
  return status.size() > 3 ? status.substr(3) : std::string();
}

// Short-circuits in order: reset, then fault clear, then mode. The mode reply must echo the mode,
// so "mode pmon" needs exactly "ok pmon".
bool prepareController(const SimController& sim, const char* mode) {
  return controlStatus(sim, "reset") == "ok" && controlStatus(sim, "fault clear") == "ok" &&
         controlStatus(sim, std::string("mode ") + mode) == std::string("ok ") + mode;
}

// Opens COM4 without sharing and sets 38400 baud, 8 data bits, no parity and one stop bit. It
// returns true only when WriteFile succeeds and reports every byte written.
bool typeOnConsole(const std::string& text) {
  HANDLE port = CreateFileA("\\\\.\\COM4", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return false;
  DCB dcb = {};
  dcb.DCBlength = sizeof dcb;
  GetCommState(port, &dcb);
  dcb.BaudRate = 38400;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  SetCommState(port, &dcb);
  DWORD written = 0;
  bool ok = WriteFile(port, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
  CloseHandle(port);
  return ok;
}

// The value is checked before the clock, so a timeout of 0 still makes one check. Each poll is a
// full controlRequest, which may itself wait up to 10 seconds, so the call can outlast timeoutMs.
bool waitForValue(const SimController& sim, const std::string& key, const std::string& want,
                  DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (controlValue(sim, key) == want) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(50);
  }
}

// For example, "/tmp/a/b" becomes "Z:\tmp\a\b"; empty or relative paths come back unchanged.
std::string windowsPath(const std::string& unixPath) {
  if (unixPath.empty() || unixPath[0] != '/') return unixPath;
  std::string path = "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// stdout and stderr of the child share one pipe. The parent drains it while waiting in 20 ms
// slices, so the child is not held up by a full pipe. The remaining bytes are read once the
// process ends.
ChildRun runChild(const std::string& commandLine, DWORD timeoutMs) {
  ChildRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  // Only the write end is inherited, so the child cannot hold the read end open.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process = {};
  // CreateProcessA may write into its command-line buffer, so it gets a writable, NUL-terminated
  // copy.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  run.started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &process) != 0;
  // After this, the child holds the only write end.
  CloseHandle(writeEnd);
  if (!run.started) {
    CloseHandle(readEnd);
    return run;
  }
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD available = 0;
    // PeekNamedPipe reports waiting bytes without blocking, and each ReadFile asks for at most
    // that many, up to 4096.
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                    nullptr) ||
          got == 0)
        break;
      run.output.append(buffer, got);
    }
    if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
      run.ended = true;
      break;
    }
    if (GetTickCount() - start >= timeoutMs) break;
  }
  if (run.ended) {
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    char buffer[4096];
    DWORD got = 0;
    DWORD available = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                    nullptr) &&
           got > 0)
      run.output.append(buffer, got);
  } else {
    // In this case ended stays false and exitCode stays 0; code 99 is never read back.
    TerminateProcess(process.hProcess, 99);  // our own child, by its handle
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(readEnd);
  return run;
}

// Folder names take the form "<temp>vyr-sim-test-<pid>-<n>\", with n taken from a counter shared
// by all instances in the process; for example, process 1234 first gets "...-1234-1\". An existing
// name moves on to the next n, and any other failure ends the loop with path_ still set.
ScratchFolder::ScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  static unsigned counter = 0;
  for (;;) {
    path_ = std::string(temp) + "vyr-sim-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter) + "\\";
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

namespace {

// Removes a folder (path with trailing backslash) with everything in it.
void removeFolder(const std::string& path) {
  // Depth first: files are deleted, subfolders are emptied and removed, and the folder itself is
  // removed last, since RemoveDirectoryA needs it empty. Failures are not reported.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      // Every folder listing includes these two entries, and recursing into them would never end.
      if (name == "." || name == "..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeFolder(path + name + "\\");
      } else {
        DeleteFileA((path + name).c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

}  // namespace

ScratchFolder::~ScratchFolder() { removeFolder(path_); }

// The name is taken relative to the folder and an existing file is replaced. The full path is
// returned even when the file could not be opened.
std::string ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  std::string full = path_ + name;
  FILE* file = fopen(full.c_str(), "wb");
  if (file != nullptr) {
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  return full;
}

// Binary mode keeps the bytes untranslated; a file that cannot be opened gives an empty string.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

// Shared by the handler and the single live DebugOutputCapture; null when none exists.
std::string* capturedDebugOutput = nullptr;

// For DBG_PRINTEXCEPTION_C, parameter 0 is the length and parameter 1 the ANSI text; a trailing
// NUL counted in the length is dropped. Continuing the search leaves the normal handling of the
// output in place.
LONG CALLBACK captureDebugOutput(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2 &&
      capturedDebugOutput != nullptr) {
    const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    size_t length = static_cast<size_t>(record->ExceptionInformation[0]);
    if (text != nullptr)
      capturedDebugOutput->append(text,
                                  length > 0 && text[length - 1] == '\0' ? length - 1 : length);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// A first argument of 1 puts the handler at the front of the vectored chain.
DebugOutputCapture::DebugOutputCapture() {
  capturedDebugOutput = new std::string;
  handler_ = AddVectoredExceptionHandler(1, captureDebugOutput);
}

// The handler is removed before the string is deleted, so it cannot append to freed memory.
DebugOutputCapture::~DebugOutputCapture() {
  RemoveVectoredExceptionHandler(handler_);
  delete capturedDebugOutput;
  capturedDebugOutput = nullptr;
}

std::string DebugOutputCapture::text() const {
  return capturedDebugOutput ? *capturedDebugOutput : std::string();
}

StackArguments& StackArguments::integer(uint32_t value) {
  words.push_back(value);
  return *this;
}

StackArguments& StackArguments::pointer(const void* value) {
  // Stored as 32 bits, matching the width of a pointer in the 32-bit process that the stack call
  // serves.
  words.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)));
  return *this;
}

// A double fills two stack words, and the low-order half goes first, so it lands at the lower
// address as in memory.
StackArguments& StackArguments::real(double value) {
  uint32_t halves[2];
  memcpy(halves, &value, sizeof halves);
  words.push_back(halves[0]);
  words.push_back(halves[1]);
  return *this;
}

int32_t callMeasuringStack(FARPROC entry, const StackArguments& arguments, int32_t* result) {
  return measureStdcall(entry, arguments.words.data(),
                        static_cast<uint32_t>(arguments.words.size()), result);
}

// Follows e_lfanew from the DOS header to the 32-bit NT headers, then the export directory's name
// table, whose entries are offsets from the module base. A module without an export directory
// gives an empty list.
std::vector<std::string> exportedNames(HMODULE module) {
  std::vector<std::string> names;
  const char* base = reinterpret_cast<const char*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0) return names;
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  auto nameOffsets = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.push_back(base + nameOffsets[i]);
  return names;
}

// The names as the station's entry lists give them.
#define MOTION_ENTRY(name, bytes, use) #name,

// Each MOTION_ENTRY line of the included list expands to its quoted name, so the vector keeps the
// list's order. It is built on the first call.
const std::vector<std::string>& apiEntryNames() {
  static const std::vector<std::string> names = {
#include "motionlib/api_entries.inc"
  };
  return names;
}

const std::vector<std::string>& dialogsEntryNames() {
  static const std::vector<std::string> names = {
#include "motionlib/dialogs_entries.inc"
  };
  return names;
}

#undef MOTION_ENTRY

// Binding to port 0 lets the system choose a free loopback port, which getsockname reads back
// before the socket is closed. The port is only free at that moment. WSAStartup runs here because
// this function does not use WinsockStart.
int freeTcpPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(s);
  return ntohs(address.sin_port);
}
