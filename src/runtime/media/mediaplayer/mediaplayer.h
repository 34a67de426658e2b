// The MediaPlayer module over an empty media library: its exported strings, media queries that
// keep their predicates and grouping but find nothing, property predicates, item collections,
// the two shared music players that never play, and the media picker with nothing to pick.
#pragma once
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// A media picker's settings (kept in MediaPlayerState::media_pickers).
struct MediaPickerState {
  GuestAddr delegate = 0;  // not retained
  uint32_t media_types = 0xFF;
  GuestAddr prompt = 0;  // owned copy
  bool allows_picking_multiple_items = false;
};

// The module's process-wide part.
struct MediaPlayerState {
  GuestAddr ipod_music_player = 0;         // permanent; 0 until first asked for
  GuestAddr application_music_player = 0;  // permanent; 0 until first asked for
  std::unordered_map<GuestAddr, MediaPickerState> media_pickers;
  // The movie players that are playing, each retained while listed; the frame tick steps them.
  std::vector<GuestAddr> playing_movie_players;
};

struct MediaQueryState {
  std::vector<GuestAddr> predicates;  // in the order added; duplicates and nil kept, each non-nil retained
  uint32_t grouping_type = 0;
};
VH_HOST_STATE_ACCESSORS(MediaQueryState, mpquery)

struct MediaPropertyPredicateState {
  GuestAddr value = 0;     // retained
  GuestAddr property = 0;  // owned copy
  uint32_t comparison_type = 0;
};
VH_HOST_STATE_ACCESSORS(MediaPropertyPredicateState, mppredicate)

struct MediaItemCollectionState {
  std::vector<GuestAddr> items;  // each non-nil one retained
};
VH_HOST_STATE_ACCESSORS(MediaItemCollectionState, mpcollection)

struct MusicPlayerState {
  uint32_t repeat_mode = 0;
  uint32_t shuffle_mode = 0;
  float volume = 1.0f;
  bool playback_notifications = false;
};
VH_HOST_STATE_ACCESSORS(MusicPlayerState, mpmusicplayer)

std::span<const HostClassDescriptor> mediaplayer_classes();
std::span<const HostCategoryDescriptor> mediaplayer_categories();
std::span<const DataSymbolEntry> mediaplayer_data_symbols();

}  // namespace vh
