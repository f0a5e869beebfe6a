// Running the external transfer tools in the production folder: the FTP
// upload tool ncftpput.exe and the TFTP client tftp.exe, as hidden child
// processes with a 60-second deadline. Every failure is reported in a
// message box; the result is 0 on success and 1 after a reported failure.
#pragma once

#include <windows.h>

#include <string>

// Uploads folder + fileName into remoteFolder ("/update", "/home/user").
int runFtpUpload(HWND mainWindow, const std::string& folder, const std::string& fileName,
                 const std::string& remoteFolder);

// Puts folder + fileName to the boot monitor.
int runTftpUpload(HWND mainWindow, const std::string& folder, const std::string& fileName);
