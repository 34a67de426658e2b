// AVAudioPlayer: one decoded file or block of data played through one mixer voice for the
// player's life.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The player's voice reached its end: tells the delegate when it implements
// audioPlayerDidFinishPlaying:successfully:.
void audio_player_finished(Environment& env, GuestAddr player);

std::span<const HostClassDescriptor> audio_player_classes();

}  // namespace vh
