// Store records of the device frameworks: movie player controller, people picker, game views, ads, location, store and compose controllers.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "runtime/uikit/ext_store.h"

namespace vh {

// Taken inline by -[MPMoviePlayerViewController dealloc].
struct MpMoviePlayerViewControllerState {
  GuestAddr movie_player = 0;  // retained
};
VH_UI_EXT_RECORD(MpMoviePlayerViewControllerState, movie_player_view_controller)

struct AbPeoplePickerState {
  GuestAddr people_picker_delegate = 0;
  GuestAddr displayed_properties = 0;  // retained
  GuestAddr address_book = 0;
};
VH_UI_EXT_RECORD_WITH_TAKE(AbPeoplePickerState, people_picker)

struct GkViewControllerState {
  GuestAddr delegate = 0;
  GuestAddr category = 0;  // retained
  int32_t time_scope = 0;
};
VH_UI_EXT_RECORD_WITH_TAKE(GkViewControllerState, game_kit_view_controller)

struct AdBannerViewState {
  GuestAddr delegate = 0;
  GuestAddr required_content_size_identifiers = 0;  // retained
  GuestAddr current_content_size_identifier = 0;
};
VH_UI_EXT_RECORD_WITH_TAKE(AdBannerViewState, banner_view)

struct AdInterstitialAdState {
  GuestAddr delegate = 0;
};
VH_UI_EXT_RECORD_WITH_TAKE(AdInterstitialAdState, interstitial_ad)

struct ClLocationManagerExtrasState {
  int32_t activity_type = 0;  // 0 not set
  uint8_t pauses_location_updates_automatically = 2;  // tri-state
  bool allows_background_location_updates = false;
};
VH_UI_EXT_RECORD_WITH_TAKE(ClLocationManagerExtrasState, location_manager)

struct SkStoreProductViewControllerState {
  GuestAddr delegate = 0;
};
VH_UI_EXT_RECORD(SkStoreProductViewControllerState, store_product_view_controller)

struct MfComposeField {
  std::string name;
  GuestAddr value = 0;  // retained
};
struct MfComposeAttachment {
  GuestAddr data = 0, mime_type = 0, file_name = 0;
};
struct MfComposeViewControllerState {
  std::vector<MfComposeField> named_fields;
  std::vector<MfComposeAttachment> attachments;
  GuestAddr delegate = 0;
  bool finished = false;
};
VH_UI_EXT_RECORD_WITH_TAKE(MfComposeViewControllerState, compose_view_controller)

}  // namespace vh
