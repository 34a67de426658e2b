// The AudioToolbox C functions of system sounds and the audio session, and the frame tick's
// audio step that turns voices the mixer stopped at their end into completion procedures and
// player delegate messages.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/abi/host_fn.h"

namespace vh {

// The 18 host functions under their guest names.
std::span<const HostFunctionEntry> audio_c_functions();

// The frame tick's audio step: completion procedures of finished system sounds and the
// audioPlayerDidFinishPlaying:successfully: message of finished players. Never creates the mixer.
void audio_poll_finished_voices(Environment& env);

// The host path of a URL object (nil, a nil `path` or an unmappable path give none) and the
// lower-case extension of its file name.
struct AudioUrlPath {
  std::string host_path;
  std::string extension;
};
std::optional<AudioUrlPath> audio_url_host_path(Environment& env, GuestAddr url);

}  // namespace vh
