// The parts of the MediaPlayer module that its files share: the method tables of the music
// player and the media picker, which the module's class list gathers in its order.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct MediaPlayerState;

MediaPlayerState& mediaplayer_state(Environment& env);

std::span<const HostMethod> mp_music_player_class_methods();
std::span<const HostMethod> mp_music_player_methods();
std::span<const HostMethod> mp_music_player_category_methods();
std::span<const HostMethod> mp_media_picker_methods();

}  // namespace vh
