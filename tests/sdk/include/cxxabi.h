// The C++ ABI's entry points that programs may call directly.
#pragma once

namespace __cxxabiv1 {
extern "C" {
typedef __SIZE_TYPE__ size_t;
char* __cxa_demangle(const char* mangled, char* buffer, size_t* length, int* status);
void* __cxa_allocate_exception(size_t size) throw();
void __cxa_free_exception(void* object) throw();
int __cxa_guard_acquire(int* guard);
void __cxa_guard_release(int* guard);
void __cxa_guard_abort(int* guard);
}
}  // namespace __cxxabiv1
namespace abi = __cxxabiv1;
