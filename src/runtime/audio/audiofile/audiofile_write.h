// The AudioFile interface's writing half: creating files by URL in the app's folders or over the
// app's callbacks, writing bytes and packets, setting properties, user data, optimizing, and the
// global information about the file types the system reads and writes.
#pragma once
#include <cstdint>
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// Writes a created file out whole (at AudioFileOptimize and AudioFileClose): to its path, or
// through the app's set-size and write callbacks. 0, or the platform's status. Nothing for a
// handle that is not a created file.
int32_t audio_file_write_out(Environment& env, uint32_t handle);
// Forgets what a created file keeps beside its record (the path string is released).
void audio_file_forget_output(Environment& env, uint32_t handle);

std::span<const HostFunctionEntry> audiofile_write_functions();

}  // namespace vh
