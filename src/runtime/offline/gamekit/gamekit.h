// Game Center's model classes on a device whose local player never signs in: authentication fails
// as offline (code 3), every load, report and reset fails as unauthenticated (code 6), each
// through its completion handler on a later pass of the main run loop, while scores, achievements
// and leaderboards keep, clamp and format what the app sets.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/offline/storekit/storekit.h"
#include "runtime/offline/twitter/twitter.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// The process-wide part of Game Center and its sibling online services:
// the store's payment queue and observers and the tweet composers' handlers live here too.
struct GameKitState {
  GuestAddr local_player = 0;  // permanent; 0 until first asked for
  StoreKitState storekit;
  TwitterState twitter;
};

struct GkScoreState {
  int64_t value = 0;
  uint64_t context = 0;
  GuestAddr category = 0;  // owned copy
  GuestAddr date = 0;      // owned
  bool should_set_default_leaderboard = false;
};
VH_HOST_STATE_ACCESSORS(GkScoreState, gkscore)

struct GkAchievementState {
  double percent_complete = 0.0;
  GuestAddr identifier = 0;          // owned copy
  GuestAddr last_reported_date = 0;  // owned
  bool shows_completion_banner = false;
};
VH_HOST_STATE_ACCESSORS(GkAchievementState, gkachievement)

struct GkLeaderboardState {
  uint32_t range_location = 1;
  uint32_t range_length = 25;
  GuestAddr category = 0;    // owned copy
  GuestAddr player_ids = 0;  // retained
  uint32_t time_scope = 2;
  uint32_t player_scope = 0;
};
VH_HOST_STATE_ACCESSORS(GkLeaderboardState, gkleaderboard)

std::span<const HostClassDescriptor> gamekit_classes();
// The Game Center view controllers (screens.cpp).
std::span<const HostClassDescriptor> gamekit_screen_classes();
std::span<const DataSymbolEntry> gamekit_data_symbols();

}  // namespace vh
