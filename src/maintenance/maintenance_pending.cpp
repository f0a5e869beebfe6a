// Placeholders of the maintenance commands until they are built: each does
// nothing, so the menu items are inert.
#include "maintenance/boot_monitor_ops.h"
#include "maintenance/file_loading.h"
#include "maintenance/firmware_version.h"

void loadFirmwareToRam(HWND) {}
void runFirmwareFromRam(HWND) {}
void copyFirmwareToFlash(HWND) {}
void loadFpgaImageToRam(HWND) {}
void copyFpgaImageToFlash(HWND) {}
void resetFlashConfig(HWND) {}
int loadConfigFile(HWND) { return 1; }
int loadFpgaFile(HWND) { return 1; }
int loadMacroFile(HWND) { return 1; }
void showFirmwareVersion(HWND) {}
