// MPMusicPlayerController over the empty library: two shared players that keep their modes and
// volume, post the volume notification while notifications are on, and never play.

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/string.h"
#include "runtime/media/mediaplayer/mediaplayer.h"
#include "runtime/media/mediaplayer/mediaplayer_internal.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The player's state; one with the creation values when it has none (an app-made player).
MusicPlayerState& player_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<MusicPlayerState>(objc_runtime(env), self);
}

// The shared player in the field, made permanent on first request, of the class asked first.
GuestAddr shared_player(Environment& env, GuestAddr cls, GuestAddr MediaPlayerState::*field) {
  if (GuestAddr player = mediaplayer_state(env).*field) return player;
  GuestAddr player = objc_alloc_instance(env, cls);
  objc_make_permanent(env, player);
  objc_host_object_insert_mpmusicplayer(objc_runtime(env), player, MusicPlayerState{});
  mediaplayer_state(env).*field = player;
  return player;
}
GuestAddr MPMusicPlayerController_class_iPodMusicPlayer(Environment& env, GuestAddr cls, GuestAddr) {
  return shared_player(env, cls, &MediaPlayerState::ipod_music_player);
}
GuestAddr MPMusicPlayerController_class_applicationMusicPlayer(Environment& env, GuestAddr cls, GuestAddr) {
  return shared_player(env, cls, &MediaPlayerState::application_music_player);
}

float MPMusicPlayerController_volume(Environment& env, GuestAddr self, GuestAddr) {
  return player_state(env, self).volume;
}
// Clamped to 0...1 (a NaN fails both tests and is kept); posts on every call while notifications
// are on, also when the value stays the same.
void MPMusicPlayerController_setVolume(Environment& env, GuestAddr self, GuestAddr, float volume) {
  MusicPlayerState& s = player_state(env, self);
  s.volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  if (!s.playback_notifications) return;
  GuestAddr name = ns_string_intern(env, "MPMusicPlayerControllerVolumeDidChangeNotification");
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, name, self, 0));
}
void MPMusicPlayerController_setNowPlayingItem(Environment& env, GuestAddr, GuestAddr, GuestAddr item) {
  if (item)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "MPMusicPlayerController: the item is not in the current queue");
}
double MPMusicPlayerController_currentPlaybackTime(Environment&, GuestAddr, GuestAddr) { return 0.0; }
void MPMusicPlayerController_setCurrentPlaybackTime(Environment&, GuestAddr, GuestAddr, double) {}
uint32_t MPMusicPlayerController_indexOfNowPlayingItem(Environment&, GuestAddr, GuestAddr) { return 0xFFFFFFFFu; }
void MPMusicPlayerController_beginGeneratingPlaybackNotifications(Environment& env, GuestAddr self, GuestAddr) {
  player_state(env, self).playback_notifications = true;
}
void MPMusicPlayerController_endGeneratingPlaybackNotifications(Environment& env, GuestAddr self, GuestAddr) {
  player_state(env, self).playback_notifications = false;
}

const HostMethod kMusicPlayerClassMethods[] = {
    {"iPodMusicPlayer", host_fn<&MPMusicPlayerController_class_iPodMusicPlayer>},
    {"applicationMusicPlayer", host_fn<&MPMusicPlayerController_class_applicationMusicPlayer>},
};
const HostMethod kMusicPlayerMethods[] = {
    {"playbackState", &host_stub_return_zero, HostCallKind::leaf},
    {"repeatMode", host_fn<&objc_state_get<MusicPlayerState, &MusicPlayerState::repeat_mode>>, HostCallKind::leaf},
    {"setRepeatMode:", host_fn<&objc_state_set<MusicPlayerState, &MusicPlayerState::repeat_mode>>, HostCallKind::leaf},
    {"shuffleMode", host_fn<&objc_state_get<MusicPlayerState, &MusicPlayerState::shuffle_mode>>, HostCallKind::leaf},
    {"setShuffleMode:", host_fn<&objc_state_set<MusicPlayerState, &MusicPlayerState::shuffle_mode>>,
     HostCallKind::leaf},
    {"volume", host_fn<&MPMusicPlayerController_volume>, HostCallKind::leaf},
    {"setVolume:", host_fn<&MPMusicPlayerController_setVolume>},
    {"nowPlayingItem", &host_stub_return_zero, HostCallKind::leaf},
    {"setNowPlayingItem:", host_fn<&MPMusicPlayerController_setNowPlayingItem>},
    {"currentPlaybackTime", host_fn<&MPMusicPlayerController_currentPlaybackTime>, HostCallKind::leaf},
    {"indexOfNowPlayingItem", host_fn<&MPMusicPlayerController_indexOfNowPlayingItem>, HostCallKind::leaf},
    {"setQueueWithQuery:", &host_stub_nothing, HostCallKind::leaf},
    {"setQueueWithItemCollection:", &host_stub_nothing, HostCallKind::leaf},
    {"play", &host_stub_nothing, HostCallKind::leaf},
    {"pause", &host_stub_nothing, HostCallKind::leaf},
    {"stop", &host_stub_nothing, HostCallKind::leaf},
    {"skipToNextItem", &host_stub_nothing, HostCallKind::leaf},
    {"skipToPreviousItem", &host_stub_nothing, HostCallKind::leaf},
    {"skipToBeginning", &host_stub_nothing, HostCallKind::leaf},
    {"beginSeekingForward", &host_stub_nothing, HostCallKind::leaf},
    {"beginSeekingBackward", &host_stub_nothing, HostCallKind::leaf},
    {"endSeeking", &host_stub_nothing, HostCallKind::leaf},
    // Nothing is queued from the empty library: never prepared, the rate stays 0.
    {"prepareToPlay", &host_stub_nothing, HostCallKind::leaf},
    {"isPreparedToPlay", &host_stub_return_zero, HostCallKind::leaf},
    {"currentPlaybackRate", &host_stub_return_zero, HostCallKind::leaf},
    {"setCurrentPlaybackRate:", &host_stub_nothing, HostCallKind::leaf},
    {"beginGeneratingPlaybackNotifications", host_fn<&MPMusicPlayerController_beginGeneratingPlaybackNotifications>,
     HostCallKind::leaf},
    {"endGeneratingPlaybackNotifications", host_fn<&MPMusicPlayerController_endGeneratingPlaybackNotifications>,
     HostCallKind::leaf},
};
const HostMethod kCategoryMethods[] = {
    {"setCurrentPlaybackTime:", host_fn<&MPMusicPlayerController_setCurrentPlaybackTime>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostMethod> mp_music_player_class_methods() { return kMusicPlayerClassMethods; }
std::span<const HostMethod> mp_music_player_methods() { return kMusicPlayerMethods; }
std::span<const HostMethod> mp_music_player_category_methods() { return kCategoryMethods; }

}  // namespace vh
