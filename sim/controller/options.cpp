// Command-line parsing and usage text of vyr-eth-sim.
#include "options.h"

#include <cstdlib>

#include "net.h"

namespace vctl {

std::string usageText() {
  return "Usage: vyr-eth-sim [options]\n"
         "Virtual VYR-ETH controller: console on a pseudo-terminal, TFTP and FTP servers,\n"
         "motion endpoint and control interface, all on loopback. Runs until SIGTERM or Ctrl-C.\n"
         "\n"
         "  --link PATH          keep a symlink PATH to the console's pty (removed on exit)\n"
         "  --host 127.0.0.X     loopback address to listen on (default 127.0.0.1)\n"
         "  --tftp-port N        TFTP port (default 6969)\n"
         "  --ftp-port N         FTP port (default 2121)\n"
         "  --motion-port N      motion endpoint port (default 7410)\n"
         "  --control-port N     control interface port (default 7400)\n"
         "                       a port of 0 picks any free port\n"
         "  --root DIR           sandbox for the controller's files: DIR/update, DIR/home/user\n"
         "                       (created; default ./vyr-eth-root)\n"
         "  --firmware           start with the firmware running instead of the boot monitor\n"
         "  --ready-file PATH    once listening, write pty=, link=, host=, *_port=, root=, pid=\n"
         "                       lines to PATH (removed on exit)\n"
         "  --help               show this text\n"
         "\n"
         "Example: vyr-eth-sim --link /tmp/vyr-com1 --root /tmp/vyr-root\n"
         "then: wine reg add 'HKLM\\Software\\Wine\\Ports' /v COM1 /d /tmp/vyr-com1 /f\n"
         "Control: echo help | nc 127.0.0.1 7400   (see sim/controller/README.md)\n";
}

namespace {

// strtol with the end check rejects "", "80x", "-1" and "70000"; "0" is accepted and means any
// free port.
bool parsePort(const std::string& name, const std::string& text, int* out, std::string* error) {
  char* end = nullptr;
  long v = strtol(text.c_str(), &end, 10);
  // text.empty() is needed because strtol on "" returns 0 with end at the terminator, which would
  // otherwise pass.
  if (text.empty() || *end != '\0' || v < 0 || v > 65535) {
    *error = name + " needs a port number from 0 to 65535, got '" + text + "'";
    return false;
  }
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

// argv[0] is skipped. Options are taken in order, a later one overriding an earlier one; the first
// bad option stops parsing with *error set, while fields written for earlier options stay in *o.
bool parseOptions(int argc, const char* const* argv, SimOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    size_t eq = a.find('=');
    // Only arguments starting with "--" and holding '=' are split, so "--ftp-port=0" works like
    // "--ftp-port 0"; "-h=1" stays whole and is rejected as unknown.
    bool inlineValue = a.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlineValue) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
    }
    // Yields the inline value if there was one, else consumes the following argument by advancing
    // i, so the outer loop skips it.
    auto next = [&](std::string* out) {
      if (inlineValue) {
        *out = value;
        return true;
      }
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    // Flags take no value; "--firmware=1" splits to "--firmware" and its value is ignored.
    if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--firmware") {
      o->firmware = true;
    } else if (a == "--link") {
      if (!next(&o->linkPath)) return false;
    } else if (a == "--root") {
      if (!next(&o->root)) return false;
    } else if (a == "--ready-file") {
      if (!next(&o->readyFile)) return false;
    } else if (a == "--host") {
      if (!next(&o->host)) return false;
      // The host is stored before the check, so on failure o->host holds the rejected text.
      if (!parseLoopbackAddress(o->host, nullptr)) {
        *error = "--host " + o->host +
                 " is not a loopback address; use one in 127.0.0.0/8, e.g. 127.0.0.1";
        return false;
      }
    } else if (a == "--tftp-port" || a == "--ftp-port" || a == "--motion-port" ||
               a == "--control-port") {
      std::string v;
      if (!next(&v)) return false;
      // a is one of the four port names here, so the last branch means --control-port.
      int* target = a == "--tftp-port"     ? &o->tftpPort
                    : a == "--ftp-port"    ? &o->ftpPort
                    : a == "--motion-port" ? &o->motionPort
                                           : &o->controlPort;
      if (!parsePort(a, v, target, error)) return false;
    } else {
      *error = "unknown option '" + std::string(argv[i]) + "'";
      return false;
    }
  }
  // The default root is not empty, so this only trips on an explicit empty value such as
  // "--root=".
  if (o->root.empty()) {
    *error = "--root needs a folder name";
    return false;
  }
  return true;
}

}  // namespace vctl
