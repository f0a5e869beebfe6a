// The axis test's library calls, made through the API entry table.
#include "production/motion_axis_library.h"

#include "motionlib/motion_library.h"

// Each method reads its entry from apiEntries at the moment of the call, so it uses whatever the
// table holds then; the library fills the caller's record buffer.
void EntryTableAxisLibrary::getAxisConfiguration(int32_t handle, uint32_t axis, uint32_t* record) {
  apiEntries.KVGetAxisConfiguration(handle, axis, record);
}

void EntryTableAxisLibrary::enableAxis(int32_t handle, uint32_t axis, int32_t enable) {
  apiEntries.KVEnableAxis(handle, axis, enable);
}

void EntryTableAxisLibrary::setPosition(int32_t handle, uint32_t axis, double position) {
  apiEntries.KVSetPosition(handle, axis, position);
}

void EntryTableAxisLibrary::setAuxEncoderPosition(int32_t handle, uint32_t axis, double position) {
  apiEntries.KVSetAuxEncPos(handle, axis, position);
}

void EntryTableAxisLibrary::moveRelative(int32_t handle, uint32_t axis, double distance) {
  apiEntries.KVMoveRelative(handle, axis, distance);
}

// The library's answer is dropped, so the caller cannot tell arrival from timeout through this
// method.
void EntryTableAxisLibrary::isAtTarget(int32_t handle, uint32_t axis, double timeoutSeconds) {
  apiEntries.KVIsAtTarget(handle, axis, timeoutSeconds);
}

// The position is written through the caller's pointer, which must point at storage for one
// double.
void EntryTableAxisLibrary::getPosition(int32_t handle, uint32_t axis, double* position) {
  apiEntries.KVGetPositionEx(handle, axis, position);
}

// Same contract as getPosition, for the auxiliary encoder.
void EntryTableAxisLibrary::getAuxEncoderPosition(int32_t handle, uint32_t axis, double* position) {
  apiEntries.KVGetAuxEncPosEx(handle, axis, position);
}

void EntryTableAxisLibrary::wait(int32_t handle, double seconds) {
  apiEntries.KVWait(handle, seconds);
}

// The raw status word is returned unchanged; it is read one flag at a time through decodeStatus.
uint32_t EntryTableAxisLibrary::getStatus(int32_t handle, uint32_t axis) {
  return apiEntries.KVGetStatus(handle, axis);
}

// The library's result is passed back as is; the axis test counts a nonzero value as the flag
// being set.
int32_t EntryTableAxisLibrary::decodeStatus(int32_t handle, uint32_t status, int32_t flag) {
  return apiEntries.KVDecodeStatus(handle, status, flag);
}
