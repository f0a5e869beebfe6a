// The signatures of the motion API library's entries that the station
// calls, free of the platform so that platform-free code (the BRK-320 axis
// run) can take them as they are. On Windows they carry the Windows API
// calling convention; elsewhere (the native tests' stand-ins) the
// platform's own.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define MOTION_ENTRY_CALL __stdcall  // WINAPI, without windows.h
#else
#define MOTION_ENTRY_CALL
#endif

// An axis is widened to 32 bits, positions, distances and times are doubles.
typedef int32_t(MOTION_ENTRY_CALL* KVOpenEntry)(int32_t controllerId, int32_t openMode,
                                                const char* name);
typedef int32_t(MOTION_ENTRY_CALL* KVCloseEntry)(int32_t handle);
typedef int32_t(MOTION_ENTRY_CALL* KVGetAxisConfigurationEntry)(int32_t handle, uint32_t axis,
                                                                void* configuration);
typedef int32_t(MOTION_ENTRY_CALL* KVEnableAxisEntry)(int32_t handle, uint32_t axis,
                                                      int32_t enable);
typedef int32_t(MOTION_ENTRY_CALL* KVSetPositionEntry)(int32_t handle, uint32_t axis,
                                                       double position);
typedef int32_t(MOTION_ENTRY_CALL* KVSetAuxEncPosEntry)(int32_t handle, uint32_t axis,
                                                        double position);
typedef int32_t(MOTION_ENTRY_CALL* KVMoveRelativeEntry)(int32_t handle, uint32_t axis,
                                                        double distance);
typedef int32_t(MOTION_ENTRY_CALL* KVIsAtTargetEntry)(int32_t handle, uint32_t axis,
                                                      double timeoutSeconds);
typedef int32_t(MOTION_ENTRY_CALL* KVGetPositionExEntry)(int32_t handle, uint32_t axis,
                                                         double* position);
typedef int32_t(MOTION_ENTRY_CALL* KVGetAuxEncPosExEntry)(int32_t handle, uint32_t axis,
                                                          double* position);
typedef int32_t(MOTION_ENTRY_CALL* KVWaitEntry)(int32_t handle, double seconds);
typedef uint32_t(MOTION_ENTRY_CALL* KVGetStatusEntry)(int32_t handle, uint32_t axis);
typedef int32_t(MOTION_ENTRY_CALL* KVDecodeStatusEntry)(int32_t handle, uint32_t status,
                                                        int32_t flag);
typedef int32_t(MOTION_ENTRY_CALL* zelcmdexEntry)(int32_t handle, int32_t reserved, int32_t command,
                                                  void* argument, int32_t argumentType);
