// The entry tables of the controller maker's two motion-control libraries,
// kvapi32.dll (149 entries) and kvdlg32.dll (17 entries), filled once at
// start-up by name. Entries the station calls are typed; the others only
// need to exist for the library to count as recent enough.
#pragma once

#include <windows.h>

#include <cstdint>

#include "motionlib/motion_codes.h"
#include "motionlib/motion_entries.h"

// The dialogs library's entry the station calls; the API library's are in
// motion_entries.h.
typedef int32_t(WINAPI* KVDLG_AboutBoxEntry)(HWND owner, const char* title, int32_t reserved);

struct ApiEntryTable {
  FARPROC KVAbort;
  FARPROC KVArcCenter;
  FARPROC KVBlockBegin;
  FARPROC KVBlockEnd;
  FARPROC KVCancelTask;
  FARPROC KVCaptureData;
  KVCloseEntry KVClose;
  FARPROC KVConfigureDigitalIO;
  FARPROC KVContourDistance;
  FARPROC KVContourPath;
  KVDecodeStatusEntry KVDecodeStatus;
  FARPROC KVDirection;
  KVEnableAxisEntry KVEnableAxis;
  FARPROC KVEnableBacklash;
  FARPROC KVEnableDigitalIO;
  FARPROC KVEnableGearing;
  FARPROC KVEnableJog;
  FARPROC KVEnableSync;
  FARPROC KVErrorNotify;
  FARPROC KVFindEdge;
  FARPROC KVFindIndex;
  FARPROC KVGetAccelerationEx;
  FARPROC KVGetAnalog;
  FARPROC KVGetAuxEncIdxEx;
  KVGetAuxEncPosExEntry KVGetAuxEncPosEx;
  FARPROC KVGetBreakpointEx;
  FARPROC KVGetCaptureData;
  FARPROC KVGetConfiguration;
  FARPROC KVGetContourConfig;
  FARPROC KVGetContouringCount;
  FARPROC KVGetDecelerationEx;
  FARPROC KVGetError;
  FARPROC KVGetDigitalIO;
  FARPROC KVGetFilterConfig;
  FARPROC KVGetFollowingError;
  FARPROC KVGetGain;
  FARPROC KVGetIndexEx;
  FARPROC KVGetJogConfig;
  FARPROC KVGetLimits;
  FARPROC KVGetMotionConfig;
  FARPROC KVGetOptimalEx;
  KVGetPositionExEntry KVGetPositionEx;
  FARPROC KVGetProfile;
  FARPROC KVGetRegister;
  FARPROC KVGetScale;
  FARPROC KVGetServoOutputPhase;
  KVGetStatusEntry KVGetStatus;
  FARPROC KVGetTargetEx;
  FARPROC KVGetTorque;
  FARPROC KVGetVectorVelocity;
  FARPROC KVGetVelocityEx;
  FARPROC KVGetVersion;
  FARPROC KVGo;
  FARPROC KVGoHome;
  FARPROC KVLearnPoint;
  FARPROC KVMacroCall;
  FARPROC KVMoveAbsolute;
  KVMoveRelativeEntry KVMoveRelative;
  FARPROC KVMoveToPoint;
  KVOpenEntry KVOpen;
  FARPROC KVReopen;
  FARPROC KVRepeat;
  FARPROC KVReset;
  FARPROC KVSetAcceleration;
  FARPROC KVSetAnalog;
  KVSetAuxEncPosEntry KVSetAuxEncPos;
  FARPROC KVSetContourConfig;
  FARPROC KVSetDeceleration;
  FARPROC KVSetFilterConfig;
  FARPROC KVSetGain;
  FARPROC KVSetJogConfig;
  FARPROC KVSetLimits;
  FARPROC KVSetModuleOutputMode;
  FARPROC KVSetMotionConfig;
  FARPROC KVSetOperatingMode;
  KVSetPositionEntry KVSetPosition;
  FARPROC KVSetProfile;
  FARPROC KVSetRegister;
  FARPROC KVSetScale;
  FARPROC KVSetServoOutputPhase;
  FARPROC KVSetTimeoutEx;
  FARPROC KVSetTorque;
  FARPROC KVSetVectorVelocity;
  FARPROC KVSetVelocity;
  FARPROC KVStop;
  FARPROC KVTranslateErrorEx;
  KVWaitEntry KVWait;
  FARPROC KVWaitForDigitalIO;
  FARPROC KVWaitForEdge;
  FARPROC KVWaitForPosition;
  FARPROC KVWaitForRelative;
  FARPROC KVWaitForStop;
  FARPROC KVWaitForTarget;
  FARPROC zelcmd;
  FARPROC zelgetc;
  FARPROC zelgetram;
  FARPROC zelgets;
  FARPROC zelputc;
  FARPROC zelputram;
  FARPROC zelputs;
  FARPROC zelrdy;
  FARPROC zelrpy;
  FARPROC KVGetDigitalIOConfig;
  FARPROC KVGoEx;
  FARPROC KVArcEndAngle;
  FARPROC KVArcRadius;
  FARPROC KVFindAuxEncIdx;
  FARPROC KVIndexArm;
  KVIsAtTargetEntry KVIsAtTarget;
  FARPROC KVIsStopped;
  zelcmdexEntry zelcmdex;
  FARPROC zelrpyex;
  KVGetAxisConfigurationEntry KVGetAxisConfiguration;
  FARPROC KVGetConfigurationEx;
  FARPROC KVGetInstalledModules;
  FARPROC KVConfigureCompare;
  FARPROC KVEnableCapture;
  FARPROC KVEnableCompare;
  FARPROC KVEnableDigitalFilter;
  FARPROC KVGetCount;
  FARPROC KVGetDigitalFilter;
  FARPROC KVIsDigitalFilter;
  FARPROC KVSetDigitalFilter;
  FARPROC KVEdgeArm;
  FARPROC KVGetFilterConfigEx;
  FARPROC KVGetModuleInputMode;
  FARPROC KVGetMotionConfigEx;
  FARPROC KVGetOperatingMode;
  FARPROC KVIsEdgeFound;
  FARPROC KVIsIndexFound;
  FARPROC KVSetCommutation;
  FARPROC KVSetFilterConfigEx;
  FARPROC KVSetModuleInputMode;
  FARPROC KVSetMotionConfigEx;
  FARPROC KVWaitForIndex;
  FARPROC KVDecodeStatusEx;
  FARPROC KVEnableInterrupt;
  FARPROC KVGetStatusEx;
  FARPROC KVInterruptOnPosition;
  FARPROC KVEnableEncoderFault;
  FARPROC KVGetAnalogEx;
  FARPROC KVGetVelocityActual;
  FARPROC KVSetAnalogEx;
  FARPROC zelgetramex;
  FARPROC zelputramex;
  FARPROC KVGetModuleOutputMode;
  FARPROC KVGetVelocityOverride;
  FARPROC KVSetVelocityOverride;
  FARPROC KVGetDigitalIOEx;
};

struct DialogsEntryTable {
  KVDLG_AboutBoxEntry KVDLG_AboutBox;
  FARPROC KVDLG_ConfigureAxis;
  FARPROC KVDLG_ControllerDesc;
  FARPROC KVDLG_ControllerInfo;
  FARPROC KVDLG_DownloadFile;
  FARPROC KVDLG_Initialize;
  FARPROC KVDLG_ListControllers;
  FARPROC KVDLG_ModuleDesc;
  FARPROC KVDLG_RestoreAxis;
  FARPROC KVDLG_RestoreDigitalIO;
  FARPROC KVDLG_SaveAxis;
  FARPROC KVDLG_SaveDigitalIO;
  FARPROC KVDLG_Scaling;
  FARPROC KVDLG_SelectController;
  FARPROC KVDLG_CommandFileExt;
  FARPROC KVDLG_ControllerDescEx;
  FARPROC KVDLG_ModuleDescEx;
};

extern ApiEntryTable apiEntries;
extern DialogsEntryTable dialogsEntries;

// Results of binding one library.
constexpr int kBindOk = 0;
constexpr int kBindEntryMissing = 7;
constexpr int kBindLibraryNotLoaded = 29;

// Load kvapi32.dll / kvdlg32.dll by file name and resolve every entry in
// order; all or nothing: the first missing name gives kBindEntryMissing.
int bindApiLibrary();
int bindDialogsLibrary();
