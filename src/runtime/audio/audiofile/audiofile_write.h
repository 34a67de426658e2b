// The AudioFile interface's writing half: creating files by URL in the app's folders or over the
// app's callbacks, writing bytes and packets, setting properties, user data, optimizing, and the
// global information about the file types the system reads and writes.
#pragma once
#include <cstdint>
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/audio/audiofile/parser.h"

namespace vh {

struct Environment;

// Writes a created file out whole (at AudioFileOptimize and AudioFileClose): to its path, or
// through the app's set-size and write callbacks. 0, or the platform's status. Nothing for a
// handle that is not a created file.
int32_t audio_file_write_out(Environment& env, uint32_t handle);
// Forgets what a created file keeps beside its record (the path string is released).
void audio_file_forget_output(Environment& env, uint32_t handle);

// The host side of what ExtAudioFile writes through: a new file at the URL's path (0 or the
// status AudioFileCreateWithURL answers), audio bytes appended to a created file, closing any
// file as AudioFileClose does, and an open file's record (null for a handle that is none).
int32_t audio_file_create(Environment& env, GuestAddr url, uint32_t type, const AudioStreamBasicDescription& format,
                          uint32_t flags, uint32_t& handle);
int32_t audio_file_append(Environment& env, uint32_t handle, std::span<const uint8_t> bytes);
int32_t audio_file_close(Environment& env, uint32_t handle);
const AudioFileState* audio_file_record(Environment& env, uint32_t handle);
bool audio_file_is_created(Environment& env, uint32_t handle);

std::span<const HostFunctionEntry> audiofile_write_functions();

}  // namespace vh
