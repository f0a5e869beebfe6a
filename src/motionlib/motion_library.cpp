// Binding of the two motion-control libraries: load by file name, then look
// every entry up by its exact name, in the order below.
#include "motionlib/motion_library.h"

ApiEntryTable apiEntries = {};
DialogsEntryTable dialogsEntries = {};

namespace {

// The slots of a table in resolution order, with their names.
struct Slot {
  const char* name;
  FARPROC* slot;
};

template <size_t N>
int bindLibrary(const char* fileName, const Slot (&slots)[N]) {
  HMODULE library = LoadLibraryA(fileName);
  if (library == nullptr) return kBindLibraryNotLoaded;
  for (const Slot& entry : slots) {
    *entry.slot = GetProcAddress(library, entry.name);
    if (*entry.slot == nullptr) return kBindEntryMissing;
  }
  return kBindOk;
}

// clang-format off
#define ENTRY(table, name) {#name, reinterpret_cast<FARPROC*>(&table.name)}
// clang-format on

const Slot kApiSlots[] = {
    ENTRY(apiEntries, KVAbort),
    ENTRY(apiEntries, KVArcCenter),
    ENTRY(apiEntries, KVBlockBegin),
    ENTRY(apiEntries, KVBlockEnd),
    ENTRY(apiEntries, KVCancelTask),
    ENTRY(apiEntries, KVCaptureData),
    ENTRY(apiEntries, KVClose),
    ENTRY(apiEntries, KVConfigureDigitalIO),
    ENTRY(apiEntries, KVContourDistance),
    ENTRY(apiEntries, KVContourPath),
    ENTRY(apiEntries, KVDecodeStatus),
    ENTRY(apiEntries, KVDirection),
    ENTRY(apiEntries, KVEnableAxis),
    ENTRY(apiEntries, KVEnableBacklash),
    ENTRY(apiEntries, KVEnableDigitalIO),
    ENTRY(apiEntries, KVEnableGearing),
    ENTRY(apiEntries, KVEnableJog),
    ENTRY(apiEntries, KVEnableSync),
    ENTRY(apiEntries, KVErrorNotify),
    ENTRY(apiEntries, KVFindEdge),
    ENTRY(apiEntries, KVFindIndex),
    ENTRY(apiEntries, KVGetAccelerationEx),
    ENTRY(apiEntries, KVGetAnalog),
    ENTRY(apiEntries, KVGetAuxEncIdxEx),
    ENTRY(apiEntries, KVGetAuxEncPosEx),
    ENTRY(apiEntries, KVGetBreakpointEx),
    ENTRY(apiEntries, KVGetCaptureData),
    ENTRY(apiEntries, KVGetConfiguration),
    ENTRY(apiEntries, KVGetContourConfig),
    ENTRY(apiEntries, KVGetContouringCount),
    ENTRY(apiEntries, KVGetDecelerationEx),
    ENTRY(apiEntries, KVGetError),
    ENTRY(apiEntries, KVGetDigitalIO),
    ENTRY(apiEntries, KVGetFilterConfig),
    ENTRY(apiEntries, KVGetFollowingError),
    ENTRY(apiEntries, KVGetGain),
    ENTRY(apiEntries, KVGetIndexEx),
    ENTRY(apiEntries, KVGetJogConfig),
    ENTRY(apiEntries, KVGetLimits),
    ENTRY(apiEntries, KVGetMotionConfig),
    ENTRY(apiEntries, KVGetOptimalEx),
    ENTRY(apiEntries, KVGetPositionEx),
    ENTRY(apiEntries, KVGetProfile),
    ENTRY(apiEntries, KVGetRegister),
    ENTRY(apiEntries, KVGetScale),
    ENTRY(apiEntries, KVGetServoOutputPhase),
    ENTRY(apiEntries, KVGetStatus),
    ENTRY(apiEntries, KVGetTargetEx),
    ENTRY(apiEntries, KVGetTorque),
    ENTRY(apiEntries, KVGetVectorVelocity),
    ENTRY(apiEntries, KVGetVelocityEx),
    ENTRY(apiEntries, KVGetVersion),
    ENTRY(apiEntries, KVGo),
    ENTRY(apiEntries, KVGoHome),
    ENTRY(apiEntries, KVLearnPoint),
    ENTRY(apiEntries, KVMacroCall),
    ENTRY(apiEntries, KVMoveAbsolute),
    ENTRY(apiEntries, KVMoveRelative),
    ENTRY(apiEntries, KVMoveToPoint),
    ENTRY(apiEntries, KVOpen),
    ENTRY(apiEntries, KVReopen),
    ENTRY(apiEntries, KVRepeat),
    ENTRY(apiEntries, KVReset),
    ENTRY(apiEntries, KVSetAcceleration),
    ENTRY(apiEntries, KVSetAnalog),
    ENTRY(apiEntries, KVSetAuxEncPos),
    ENTRY(apiEntries, KVSetContourConfig),
    ENTRY(apiEntries, KVSetDeceleration),
    ENTRY(apiEntries, KVSetFilterConfig),
    ENTRY(apiEntries, KVSetGain),
    ENTRY(apiEntries, KVSetJogConfig),
    ENTRY(apiEntries, KVSetLimits),
    ENTRY(apiEntries, KVSetModuleOutputMode),
    ENTRY(apiEntries, KVSetMotionConfig),
    ENTRY(apiEntries, KVSetOperatingMode),
    ENTRY(apiEntries, KVSetPosition),
    ENTRY(apiEntries, KVSetProfile),
    ENTRY(apiEntries, KVSetRegister),
    ENTRY(apiEntries, KVSetScale),
    ENTRY(apiEntries, KVSetServoOutputPhase),
    ENTRY(apiEntries, KVSetTimeoutEx),
    ENTRY(apiEntries, KVSetTorque),
    ENTRY(apiEntries, KVSetVectorVelocity),
    ENTRY(apiEntries, KVSetVelocity),
    ENTRY(apiEntries, KVStop),
    ENTRY(apiEntries, KVTranslateErrorEx),
    ENTRY(apiEntries, KVWait),
    ENTRY(apiEntries, KVWaitForDigitalIO),
    ENTRY(apiEntries, KVWaitForEdge),
    ENTRY(apiEntries, KVWaitForPosition),
    ENTRY(apiEntries, KVWaitForRelative),
    ENTRY(apiEntries, KVWaitForStop),
    ENTRY(apiEntries, KVWaitForTarget),
    ENTRY(apiEntries, zelcmd),
    ENTRY(apiEntries, zelgetc),
    ENTRY(apiEntries, zelgetram),
    ENTRY(apiEntries, zelgets),
    ENTRY(apiEntries, zelputc),
    ENTRY(apiEntries, zelputram),
    ENTRY(apiEntries, zelputs),
    ENTRY(apiEntries, zelrdy),
    ENTRY(apiEntries, zelrpy),
    ENTRY(apiEntries, KVGetDigitalIOConfig),
    ENTRY(apiEntries, KVGoEx),
    ENTRY(apiEntries, KVArcEndAngle),
    ENTRY(apiEntries, KVArcRadius),
    ENTRY(apiEntries, KVFindAuxEncIdx),
    ENTRY(apiEntries, KVIndexArm),
    ENTRY(apiEntries, KVIsAtTarget),
    ENTRY(apiEntries, KVIsStopped),
    ENTRY(apiEntries, zelcmdex),
    ENTRY(apiEntries, zelrpyex),
    ENTRY(apiEntries, KVGetAxisConfiguration),
    ENTRY(apiEntries, KVGetConfigurationEx),
    ENTRY(apiEntries, KVGetInstalledModules),
    ENTRY(apiEntries, KVConfigureCompare),
    ENTRY(apiEntries, KVEnableCapture),
    ENTRY(apiEntries, KVEnableCompare),
    ENTRY(apiEntries, KVEnableDigitalFilter),
    ENTRY(apiEntries, KVGetCount),
    ENTRY(apiEntries, KVGetDigitalFilter),
    ENTRY(apiEntries, KVIsDigitalFilter),
    ENTRY(apiEntries, KVSetDigitalFilter),
    ENTRY(apiEntries, KVEdgeArm),
    ENTRY(apiEntries, KVGetFilterConfigEx),
    ENTRY(apiEntries, KVGetModuleInputMode),
    ENTRY(apiEntries, KVGetMotionConfigEx),
    ENTRY(apiEntries, KVGetOperatingMode),
    ENTRY(apiEntries, KVIsEdgeFound),
    ENTRY(apiEntries, KVIsIndexFound),
    ENTRY(apiEntries, KVSetCommutation),
    ENTRY(apiEntries, KVSetFilterConfigEx),
    ENTRY(apiEntries, KVSetModuleInputMode),
    ENTRY(apiEntries, KVSetMotionConfigEx),
    ENTRY(apiEntries, KVWaitForIndex),
    ENTRY(apiEntries, KVDecodeStatusEx),
    ENTRY(apiEntries, KVEnableInterrupt),
    ENTRY(apiEntries, KVGetStatusEx),
    ENTRY(apiEntries, KVInterruptOnPosition),
    ENTRY(apiEntries, KVEnableEncoderFault),
    ENTRY(apiEntries, KVGetAnalogEx),
    ENTRY(apiEntries, KVGetVelocityActual),
    ENTRY(apiEntries, KVSetAnalogEx),
    ENTRY(apiEntries, zelgetramex),
    ENTRY(apiEntries, zelputramex),
    ENTRY(apiEntries, KVGetModuleOutputMode),
    ENTRY(apiEntries, KVGetVelocityOverride),
    ENTRY(apiEntries, KVSetVelocityOverride),
    ENTRY(apiEntries, KVGetDigitalIOEx),
};

const Slot kDialogsSlots[] = {
    ENTRY(dialogsEntries, KVDLG_AboutBox),        ENTRY(dialogsEntries, KVDLG_ConfigureAxis),
    ENTRY(dialogsEntries, KVDLG_ControllerDesc),  ENTRY(dialogsEntries, KVDLG_ControllerInfo),
    ENTRY(dialogsEntries, KVDLG_DownloadFile),    ENTRY(dialogsEntries, KVDLG_Initialize),
    ENTRY(dialogsEntries, KVDLG_ListControllers), ENTRY(dialogsEntries, KVDLG_ModuleDesc),
    ENTRY(dialogsEntries, KVDLG_RestoreAxis),     ENTRY(dialogsEntries, KVDLG_RestoreDigitalIO),
    ENTRY(dialogsEntries, KVDLG_SaveAxis),        ENTRY(dialogsEntries, KVDLG_SaveDigitalIO),
    ENTRY(dialogsEntries, KVDLG_Scaling),         ENTRY(dialogsEntries, KVDLG_SelectController),
    ENTRY(dialogsEntries, KVDLG_CommandFileExt),  ENTRY(dialogsEntries, KVDLG_ControllerDescEx),
    ENTRY(dialogsEntries, KVDLG_ModuleDescEx),
};

#undef ENTRY

static_assert(sizeof kApiSlots / sizeof kApiSlots[0] == 149, "the API library has 149 entries");
static_assert(sizeof kDialogsSlots / sizeof kDialogsSlots[0] == 17,
              "the dialogs library has 17 entries");
static_assert(sizeof(ApiEntryTable) == 149 * sizeof(FARPROC), "one slot per API entry");
static_assert(sizeof(DialogsEntryTable) == 17 * sizeof(FARPROC), "one slot per dialogs entry");

}  // namespace

int bindApiLibrary() { return bindLibrary("kvapi32.dll", kApiSlots); }

int bindDialogsLibrary() { return bindLibrary("kvdlg32.dll", kDialogsSlots); }
