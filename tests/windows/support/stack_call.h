// Calling a library entry with arguments pushed as a __stdcall caller pushes
// them, measuring what the entry leaves on the stack.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace stack_call {

// Arguments of a call as the stack words they occupy.
struct StackArguments {
  std::vector<uint32_t> words;
  StackArguments& integer(uint32_t value);
  StackArguments& pointer(const void* value);
  StackArguments& real(double value);
};

// Calls entry with the arguments pushed as a __stdcall caller pushes them;
// returns the bytes the entry left on the stack (0 when it removed exactly
// its arguments) and its result in *result.
int32_t callMeasuringStack(FARPROC entry, const StackArguments& arguments, int32_t* result);

}  // namespace stack_call
