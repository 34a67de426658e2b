// TEMPORARY: the least of pthreads that lets guest programs start, join and lock threads before
// the threads library (runtime/libc/pthread) exists; that module replaces this one. A pthread_t
// is the thread id; a mutex keeps its state in its own guest bytes (locked flag at +4, owner id
// at +8). _pthread_create, _pthread_join, _pthread_mutex_init, _pthread_mutex_lock,
// _pthread_mutex_trylock, _pthread_mutex_unlock, _pthread_mutex_destroy and _sched_yield.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

std::span<const HostFunctionEntry> interim_pthread_functions();

}  // namespace vh
