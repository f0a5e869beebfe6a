// The BRK-320 test of one axis, free of the platform: it calls the motion
// library's entries through an AxisTestEntries record and hands its report
// lines to an AxisTestReport. The dialog fills the first from the library's
// entry table and points the second at its report box.
#pragma once

#include <cstdint>
#include <functional>

#include "motionlib/motion_codes.h"
#include "motionlib/motion_entries.h"

// The library entries the axis test calls, as the entry table holds them.
// Their results are not used except those of KVGetStatus and KVDecodeStatus.
struct AxisTestEntries {
  KVGetAxisConfigurationEntry KVGetAxisConfiguration;
  KVEnableAxisEntry KVEnableAxis;
  KVSetPositionEntry KVSetPosition;
  KVSetAuxEncPosEntry KVSetAuxEncPos;
  KVMoveRelativeEntry KVMoveRelative;
  KVIsAtTargetEntry KVIsAtTarget;
  KVGetPositionExEntry KVGetPositionEx;
  KVGetAuxEncPosExEntry KVGetAuxEncPosEx;
  KVWaitEntry KVWait;
  KVGetStatusEntry KVGetStatus;
  KVDecodeStatusEntry KVDecodeStatus;
};

// Where the report goes: emptied once at the start of a test, then each line
// piece is appended in order.
struct AxisTestReport {
  std::function<void()> clear;
  std::function<void(const char* text)> append;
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
void appendTestText(const AxisTestReport& report, const char* format, ...);

// Tests one axis: forward and backward moves with position (and, with
// includeAux, encoder) checks, then the four opto inputs.
AxisTestResult runAxisTest(const AxisTestEntries& entries, const AxisTestReport& report,
                           int32_t handle, int axis, bool includeAux);
