// Nib loading: finding a compiled nib in the app bundle, turning its archive (NIB or keyed) into
// live objects through a UINibDecoder, resolving placeholders (File's Owner, First Responder,
// external objects), swapping in the app's classes, connecting outlets and actions, sending
// awakeFromNib and showing the windows marked visible. Also UINib and the view keys that every
// view class reads from a nib.
//
//   std::optional<std::vector<uint8_t>> bytes = ui_nib_find_bytes(env, "MainWindow", std::nullopt);
//   std::vector<GuestAddr> top = ui_nib_instantiate(env, *bytes, owner, {}, "MainWindow");  // each +1
//   GuestAddr array = ui_nib_top_level_array(env, top);  // autoreleased; takes the references
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;
struct UiNibDeferredPart;

using UiNibExternals = std::vector<std::pair<std::string, GuestAddr>>;

// The host record of a UINib: its nib's bytes and name (empty for a UINib made from data).
struct UiNibState {
  std::vector<uint8_t> bytes;
  std::string name;
};
VH_HOST_STATE_ACCESSORS(UiNibState, uinib)

// The host record of a UIRuntimeOutletConnection (kind 0) or UIRuntimeEventConnection (kind 1).
struct UiRuntimeConnectionState {
  std::string label;        // outlet key or action selector name
  GuestAddr source = 0;     // not retained
  GuestAddr destination = 0;  // not retained
  uint32_t event_mask = 0;
  uint8_t kind = 0;
};
VH_HOST_STATE_ACCESSORS(UiRuntimeConnectionState, uiruntimeconnection)

// The host record of a UIButtonContent, one state's content of a button in a nib; each field
// holds one reference.
struct UiButtonContentState {
  GuestAddr title = 0;
  GuestAddr image = 0;
  GuestAddr background_image = 0;
  GuestAddr title_color = 0;
  GuestAddr shadow_color = 0;
};
VH_HOST_STATE_ACCESSORS(UiButtonContentState, uibuttoncontent)

// The nib's bytes: name (a ".nib" suffix dropped) + "~iphone" first, then the name, each looked
// up in the main bundle; a compiled nib folder gives its runtime.nib, else its objects.nib.
std::optional<std::vector<uint8_t>> ui_nib_find_bytes(Environment& env, std::string_view name,
                                                      std::optional<std::string_view> subdirectory);
// Instantiates the nib: the top-level objects without nil, the owner and the externals, each
// retained once for the caller. `label` names the nib in the warnings about classes made as
// another class or left out. A nib that does not parse is the fatal "cannot load nib: ...".
std::vector<GuestAddr> ui_nib_instantiate(Environment& env, std::span<const uint8_t> bytes, GuestAddr owner,
                                          UiNibExternals externals, std::string_view label);
// The "UINibExternalObjects" entries of an options dictionary (nil gives none).
UiNibExternals ui_nib_external_objects_from_options(Environment& env, GuestAddr options);
// The entries of a dictionary of external objects, by the text of each key (nil gives none).
UiNibExternals ui_nib_external_objects_from_table(Environment& env, GuestAddr table);
// An autoreleased NSArray of the objects, taking over the references ui_nib_instantiate made.
GuestAddr ui_nib_top_level_array(Environment& env, const std::vector<GuestAddr>& objects);
// The main nib at start-up, owned by the application object; its top-level objects live for the
// whole run. A missing nib is fatal.
void ui_nib_load_main(Environment& env, const std::string& name, GuestAddr owner);
// A controller's nib, with the external objects its placeholders name: false when there is none; the top-level objects live only where something
// retained them.
bool ui_nib_load_into_owner(Environment& env, std::string_view name, std::optional<std::string_view> subdirectory,
                            GuestAddr owner, UiNibExternals externals);
// -[NSBundle loadNibNamed:owner:options:]: the array of top-level objects, or the guest exception
// "Could not load NIB in bundle with name '...'".
GuestAddr ui_nib_load_named(Environment& env, GuestAddr name, GuestAddr owner, GuestAddr options);
// The keys every view reads from a nib: geometry, colour, flags, tag and the subviews. Makes the
// view's layer and record afresh.
void ui_nib_decode_view_properties(Environment& env, GuestAddr view, GuestAddr decoder);

// The value under the key of the decoder's current object, by the archive's conversions: an
// integer (booleans 0 or 1, reals truncated and saturated, NaN 0, other kinds 0), a flag (non-zero
// after the same truncation), the object (nil when absent), the text of a string (none when absent
// or nil).
int64_t ui_nib_integer(Environment& env, GuestAddr decoder, std::string_view name, int64_t fallback);
bool ui_nib_flag(Environment& env, GuestAddr decoder, std::string_view name, bool fallback);
GuestAddr ui_nib_object(Environment& env, GuestAddr decoder, std::string_view name);
std::optional<std::string> ui_nib_string(Environment& env, GuestAddr decoder, std::string_view name);
// The number under the key as a float (integers converted, booleans 0 or 1, other kinds 0).
float ui_nib_number(Environment& env, GuestAddr decoder, std::string_view name, float fallback);

// Runs the part's finish once every object of the nib that the decoder belongs to is decoded, so
// it meets its objects initialised whatever order the archive reached them in; at once when the
// decoder belongs to no nib being instantiated.
void ui_nib_after_decoding(Environment& env, GuestAddr decoder, UiNibDeferredPart part);
// Whether the decoder is decoding the objects of a nib being instantiated (its connections are
// still to be made).
bool ui_nib_decoding_in_progress(Environment& env, GuestAddr decoder);

std::span<const HostClassDescriptor> uikit_nib_classes();
std::span<const HostCategoryDescriptor> uikit_nib_categories();

}  // namespace vh
