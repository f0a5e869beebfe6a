// The BRK-320 test of one axis, free of the platform: it drives the motion
// library through AxisTestLibrary and writes its report lines into an
// AxisTestReport. The dialog adapts both to the library's entry table and to
// its report box.
#pragma once

#include <cstdint>

#include "motionlib/motion_codes.h"

// The library entries the axis test calls, with their arguments as the
// entries take them. Results the test does not use are not returned.
class AxisTestLibrary {
 public:
  virtual ~AxisTestLibrary() = default;
  // Fills `record` (kAxisConfigurationWords words, the first one already holding the
  // record's size in bytes).
  virtual void getAxisConfiguration(int32_t handle, uint32_t axis, uint32_t* record) = 0;
  virtual void enableAxis(int32_t handle, uint32_t axis, int32_t enable) = 0;
  virtual void setPosition(int32_t handle, uint32_t axis, double position) = 0;
  virtual void setAuxEncoderPosition(int32_t handle, uint32_t axis, double position) = 0;
  virtual void moveRelative(int32_t handle, uint32_t axis, double distance) = 0;
  virtual void isAtTarget(int32_t handle, uint32_t axis, double timeoutSeconds) = 0;
  virtual void getPosition(int32_t handle, uint32_t axis, double* position) = 0;
  virtual void getAuxEncoderPosition(int32_t handle, uint32_t axis, double* position) = 0;
  virtual void wait(int32_t handle, double seconds) = 0;
  virtual uint32_t getStatus(int32_t handle, uint32_t axis) = 0;
  virtual int32_t decodeStatus(int32_t handle, uint32_t status, int32_t flag) = 0;
};

// Where the report goes: emptied once at the start of a test, then each line
// piece is appended in order.
class AxisTestReport {
 public:
  virtual ~AxisTestReport() = default;
  virtual void clear() = 0;
  virtual void append(const char* text) = 0;
};

// What one press of an axis button found. An axis that the configuration
// rejects (or a number outside 1..8) is not tested at all: it never counts as
// a pass, whatever its failure count.
struct AxisTestResult {
  bool tested = false;
  int failures = 0;  // failed checks, 0..8
  bool passed() const { return tested && failures == 0; }
};

// Formats like printf into a 256-character buffer and appends the text.
void appendTestText(AxisTestReport& report, const char* format, ...);

// Tests one axis: forward and backward moves with position (and, with
// includeAux, encoder) checks, then the four opto inputs.
AxisTestResult runAxisTest(AxisTestLibrary& library, AxisTestReport& report, int32_t handle,
                           int axis, bool includeAux);
