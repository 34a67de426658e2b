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
struct __cxa_eh_globals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};
__cxa_eh_globals* __cxa_get_globals();
__cxa_eh_globals* __cxa_get_globals_fast();
}
}  // namespace __cxxabiv1
namespace std {
class type_info;
}
namespace __cxxabiv1 {
extern "C" {
std::type_info* __cxa_current_exception_type();
void* __cxa_vec_new(size_t count, size_t size, size_t padding, void (*ctor)(void*), void (*dtor)(void*));
void* __cxa_vec_new2(size_t count, size_t size, size_t padding, void (*ctor)(void*), void (*dtor)(void*),
                     void* (*alloc)(size_t), void (*dealloc)(void*));
void* __cxa_vec_new3(size_t count, size_t size, size_t padding, void (*ctor)(void*), void (*dtor)(void*),
                     void* (*alloc)(size_t), void (*dealloc)(void*, size_t));
void __cxa_vec_ctor(void* array, size_t count, size_t size, void (*ctor)(void*), void (*dtor)(void*));
void __cxa_vec_cctor(void* dest, void* src, size_t count, size_t size, void (*ctor)(void*, void*),
                     void (*dtor)(void*));
void __cxa_vec_dtor(void* array, size_t count, size_t size, void (*dtor)(void*));
void __cxa_vec_cleanup(void* array, size_t count, size_t size, void (*dtor)(void*));
void __cxa_vec_delete(void* array, size_t size, size_t padding, void (*dtor)(void*));
void __cxa_vec_delete2(void* array, size_t size, size_t padding, void (*dtor)(void*), void (*dealloc)(void*));
void __cxa_vec_delete3(void* array, size_t size, size_t padding, void (*dtor)(void*), void (*dealloc)(void*, size_t));
}
}  // namespace __cxxabiv1
namespace abi = __cxxabiv1;
