// The boot monitor operations of the production menu: each shows its line in
// the terminal, types its commands down the serial line with the fixed
// pauses, and for the two loads sends the standard image, all under the
// wait cursor. Nothing is read back: the monitor's answers reach the
// terminal through the serial reader.
#include "maintenance/boot_monitor_ops.h"

#include <string>

#include "maintenance/boot_monitor_sequences.h"
#include "maintenance/image_transfer.h"
#include "serial/serial_io.h"
#include "serial/terminal.h"
#include "win32/wait_cursor.h"

namespace {

void runSequence(HWND mainWindow, const BootMonitorSequence& sequence) {
  WaitCursor waiting;
  terminalWrite(mainWindow, sequence.terminalLine.data(),
                static_cast<int>(sequence.terminalLine.size()));
  for (const BootMonitorSend& send : sequence.sends) {
    serialWrite(mainWindow, send.bytes.data(), static_cast<DWORD>(send.bytes.size()));
    if (send.pauseAfterMs != 0) Sleep(send.pauseAfterMs);
  }
  if (sequence.imageName != nullptr) transferBootImage(mainWindow, sequence.imageName);
}

}  // namespace

void loadFirmwareToRam(HWND mainWindow) { runSequence(mainWindow, kLoadFirmwareSequence); }
void runFirmwareFromRam(HWND mainWindow) { runSequence(mainWindow, kRunFirmwareSequence); }
void copyFirmwareToFlash(HWND mainWindow) { runSequence(mainWindow, kCopyFirmwareSequence); }
void loadFpgaImageToRam(HWND mainWindow) { runSequence(mainWindow, kLoadFpgaImageSequence); }
void copyFpgaImageToFlash(HWND mainWindow) { runSequence(mainWindow, kCopyFpgaImageSequence); }
void resetFlashConfig(HWND mainWindow) { runSequence(mainWindow, kResetFlashConfigSequence); }
