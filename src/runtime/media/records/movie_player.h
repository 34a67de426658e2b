// Records of the movie player view controller.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>

#include "runtime/objc/records.h"

namespace vh {

// Taken inline by -[MPMoviePlayerViewController dealloc].
struct MpMoviePlayerViewControllerState {
  GuestAddr movie_player = 0;  // retained
};
VH_OBJC_RECORD(MpMoviePlayerViewControllerState, mp_movie_player_view_controller_record)

}  // namespace vh
