// The axis test's view of the motion API library: its calls go to the
// process-wide entry table filled at start-up.
#pragma once

#include <cstdint>

#include "production/brk320_axis_run.h"

class EntryTableAxisLibrary : public AxisTestLibrary {
 public:
  void getAxisConfiguration(int32_t handle, uint32_t axis, uint32_t* record) override;
  void enableAxis(int32_t handle, uint32_t axis, int32_t enable) override;
  void setPosition(int32_t handle, uint32_t axis, double position) override;
  void setAuxEncoderPosition(int32_t handle, uint32_t axis, double position) override;
  void moveRelative(int32_t handle, uint32_t axis, double distance) override;
  void isAtTarget(int32_t handle, uint32_t axis, double timeoutSeconds) override;
  void getPosition(int32_t handle, uint32_t axis, double* position) override;
  void getAuxEncoderPosition(int32_t handle, uint32_t axis, double* position) override;
  void wait(int32_t handle, double seconds) override;
  uint32_t getStatus(int32_t handle, uint32_t axis) override;
  int32_t decodeStatus(int32_t handle, uint32_t status, int32_t flag) override;
};
