// Calling an entry as a __stdcall caller does and measuring the stack it
// leaves (see the header). The call itself is a few lines of i386 assembly.
#include "support/stack_call.h"

#include <cstring>

// The measuring call: saves ESP, pushes the argument words from the last to
// the first, calls, and returns (ESP before the pushes) - (ESP after the
// call), then restores ESP.
extern "C" int32_t measureStdcall(FARPROC entry, const uint32_t* words, uint32_t count,
                                  int32_t* result);
asm(".text\n"
    ".globl _measureStdcall\n"
    "_measureStdcall:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 12(%ebp), %esi\n"
    "  movl 16(%ebp), %ecx\n"
    "  movl %esp, %ebx\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  pushl -4(%esi,%ecx,4)\n"
    "  decl %ecx\n"
    "  jmp 1b\n"
    "2:\n"
    "  call *8(%ebp)\n"
    "  movl 20(%ebp), %edx\n"
    "  movl %eax, (%edx)\n"
    "  movl %ebx, %eax\n"
    "  subl %esp, %eax\n"
    "  movl %ebx, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");

namespace stack_call {

StackArguments& StackArguments::integer(uint32_t value) {
  words.push_back(value);
  return *this;
}

StackArguments& StackArguments::pointer(const void* value) {
  words.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)));
  return *this;
}

StackArguments& StackArguments::real(double value) {
  uint32_t halves[2];
  memcpy(halves, &value, sizeof halves);
  words.push_back(halves[0]);
  words.push_back(halves[1]);
  return *this;
}

int32_t callMeasuringStack(FARPROC entry, const StackArguments& arguments, int32_t* result) {
  return measureStdcall(entry, arguments.words.data(),
                        static_cast<uint32_t>(arguments.words.size()), result);
}

}  // namespace stack_call
