// Capturing this process's OutputDebugString text (see the header).
#include "support/debug_output_capture.h"

namespace debug_output_capture {

namespace {

// Shared by the handler and the capture object, and null outside a capture's lifetime so the
// handler records nothing then. Because every capture uses this one pointer, only one capture may
// be live at a time.
std::string* capturedDebugOutput = nullptr;

// The handler only copies the text. It returns EXCEPTION_CONTINUE_SEARCH so the exception still
// goes on to the system as usual.
LONG CALLBACK captureDebugOutput(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2 &&
      capturedDebugOutput != nullptr) {
    const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    // The count may include the closing NUL, and a final '\0' is dropped: for "hi\0" with length
    // 3, two characters are appended.
    size_t length = static_cast<size_t>(record->ExceptionInformation[0]);
    if (text != nullptr)
      capturedDebugOutput->append(text,
                                  length > 0 && text[length - 1] == '\0' ? length - 1 : length);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

DebugOutputCapture::DebugOutputCapture() {
  // Set before the handler is installed, so the very first message already finds the buffer.
  capturedDebugOutput = new std::string;
  // The first argument, 1, puts this handler at the front of the vectored list.
  handler_ = AddVectoredExceptionHandler(1, captureDebugOutput);
}

DebugOutputCapture::~DebugOutputCapture() {
  // Removed before the buffer is freed, so the handler is no longer called by the time the string
  // goes away.
  RemoveVectoredExceptionHandler(handler_);
  delete capturedDebugOutput;
  capturedDebugOutput = nullptr;
}

std::string DebugOutputCapture::text() const {
  return capturedDebugOutput ? *capturedDebugOutput : std::string();
}

}  // namespace debug_output_capture
