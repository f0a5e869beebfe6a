// Winsock helpers of the stand-in tools: TCP connections with a time-out,
// waits with a time-out, sending everything. Loopback addresses only are
// ever passed in (the callers check them first).
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>

namespace tools {

bool startWinsock();

enum class WaitResult { Ready, TimedOut, Failed };

WaitResult waitReadable(SOCKET s, DWORD timeoutMs);
WaitResult waitWritable(SOCKET s, DWORD timeoutMs);

// Blocking socket connected to address:port (host byte order), or
// INVALID_SOCKET with *result TimedOut or Failed (and *error the WSA code).
SOCKET connectTcp(uint32_t address, uint16_t port, DWORD timeoutMs, WaitResult* result, int* error);

// Sends all bytes, each chunk within timeoutMs.
WaitResult sendAll(SOCKET s, const char* bytes, size_t size, DWORD timeoutMs);

std::string dotted(uint32_t address);

}  // namespace tools
