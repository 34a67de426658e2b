// The dispatch library's data objects and I/O channels.
//
// A data object is a list of pieces of guest memory that data objects share (a copy the library
// made, or the app's buffer with its destructor); concatenations and subranges share the pieces,
// and a piece's memory ends the way it was given once no object refers to it.
//
// An I/O channel runs its operations one after another, step by step: each step does its file
// work at once and submits one call of the operation's handler to the handler's queue; the next
// step follows when that call has run, so the handler's calls never overlap and come in order.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// One more or one less reference to a data object or a channel; false when the object is neither.
bool libdispatch_retain_data_or_io(Environment& env, GuestAddr object);
bool libdispatch_release_data_or_io(Environment& env, GuestAddr object);
// The handler call a channel's step submitted has run: the channel goes on.
void libdispatch_io_step_done(Environment& env, GuestAddr channel);

std::span<const HostFunctionEntry> libc_dispatch_io_functions();
// _dispatch_data_empty and _dispatch_data_destructor_free.
std::span<const DataSymbolEntry> libc_dispatch_io_data_symbols();

}  // namespace vh
