// Records of the ad views: the banner and the interstitial ad.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once
#include <cstdint>

#include "runtime/objc/records.h"

namespace vh {

struct AdBannerViewState {
  GuestAddr delegate = 0;
  GuestAddr required_content_size_identifiers = 0;  // retained
  GuestAddr current_content_size_identifier = 0;
};
VH_OBJC_RECORD_WITH_TAKE(AdBannerViewState, ad_banner_view_record, ad_take_banner_view_record)

struct AdInterstitialAdState {
  GuestAddr delegate = 0;
};
VH_OBJC_RECORD_WITH_TAKE(AdInterstitialAdState, ad_interstitial_record, ad_take_interstitial_record)

}  // namespace vh
