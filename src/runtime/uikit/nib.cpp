/*
 * Turns a compiled nib into live guest objects. The bytes are looked up in the main bundle, parsed
 * and given to a keyed decoder; asking that decoder for the nib's object lists runs the
 * initWithCoder: methods registered here, which read their keys and fill host-side state.
 * Placeholder classes swap themselves for the owner, an external object, a named class or an
 * image. Once decoding is over, the connections are made, objects get awakeFromNib and windows are
 * shown, in that order. Decoders at work are listed in the shared UIKit state, so that work can be
 * put off until the object graph is complete.
 */
#include "runtime/uikit/nib.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env_core.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "common/archive_read.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/bundle.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/color.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/activity.h"
#include "runtime/uikit/button.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls_state.h"
#include "runtime/uikit/font.h"
#include "runtime/uikit/label.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_controller.h"

namespace vh {

namespace {

using Kind = ArchiveValue::Kind;

GuestAddr send_class(Environment& env, std::string_view cls, std::string_view selector, std::initializer_list<uint32_t> args) {
  return objc_send_class_message(env, cls, selector, std::span<const uint32_t>(args.begin(), args.size())).first;
}
// ---- the three conversions of archived values ----

int64_t truncate_to_int64(double v) {
  // Casting NaN or an out-of-range double to int64_t is undefined in C++, so these cases are
  // settled before the cast. The limit is 2^63, one more than the largest int64_t, hence >=. For
  // example 1e19 gives the maximum, NaN gives 0 and -2.7 gives -2.
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}
// The fallback applies only when the key is absent. A value that is present but of another kind,
// such as a string, reads as 0 even if the caller passed a fallback of 1.
int64_t as_integer(const std::optional<ArchiveValue>& v, int64_t fallback = 0) {
  if (!v) return fallback;
  switch (v->kind) {
    case Kind::Integer: return v->integer;
    case Kind::Boolean: return v->boolean ? 1 : 0;
    case Kind::Real: return truncate_to_int64(v->real);
    default: return 0;
  }
}
// Reals are truncated before the test, so 0.5 reads as false and 1.5 as true. As with as_integer,
// a present value of an unsuitable kind ignores the fallback.
bool as_flag(const std::optional<ArchiveValue>& v, bool fallback = false) {
  if (!v) return fallback;
  switch (v->kind) {
    case Kind::Integer: return v->integer != 0;
    case Kind::Boolean: return v->boolean;
    case Kind::Real: return truncate_to_int64(v->real) != 0;
    default: return false;
  }
}
// An integer is accepted where a number is wanted, so a size archived as 17 reads as 17.0f. The
// narrowing to float rounds integers beyond 24 bits and doubles that float cannot hold exactly.
float as_number(const std::optional<ArchiveValue>& v, float fallback) {
  if (!v) return fallback;
  switch (v->kind) {
    case Kind::Integer: return static_cast<float>(v->integer);
    case Kind::Boolean: return v->boolean ? 1.0f : 0.0f;
    case Kind::Real: return static_cast<float>(v->real);
    default: return 0.0f;
  }
}
std::optional<ArchiveValue> key(Environment& env, GuestAddr decoder, std::string_view name) {
  return ns_coder_lookup_key(env, decoder, name);
}
// The object under the key (held by the decoder), nil when absent.
GuestAddr object_for(Environment& env, GuestAddr decoder, std::string_view name) {
  std::optional<ArchiveValue> v = key(env, decoder, name);
  return v ? ns_coder_decode_object_value(env, decoder, *v) : 0;
}
// The text of the string under the key; empty when absent or nil.
std::string text_for(Environment& env, GuestAddr decoder, std::string_view name) {
  std::optional<ArchiveValue> v = key(env, decoder, name);
  if (!v) return {};
  // A string stored inline in the archive is returned without making a guest object; any other
  // kind is decoded to an object and read as a string.
  if (v->is(Kind::String)) return v->text;
  GuestAddr obj = ns_coder_decode_object_value(env, decoder, *v);
  return obj ? ns_string_to_utf8(env, obj) : std::string();
}
// The elements of the array under the key of the decoder's current object.
std::vector<GuestAddr> elements_for(Environment& env, GuestAddr decoder, std::string_view name) {
  GuestAddr list = object_for(env, decoder, name);
  // A missing or nil array becomes an empty list, so callers can loop over the result without a
  // check. Single elements can still be 0 and are tested by the callers.
  return list ? ns_array_to_vec(env, list) : std::vector<GuestAddr>{};
}

// ---- finding and reading ----

bool contains(const std::vector<GuestAddr>& list, GuestAddr obj) {
  return std::find(list.begin(), list.end(), obj) != list.end();
}

// The platform archives colours under private concrete subclasses of UIColor; made as UIColor
// they lose nothing, so they are not worth a warning.
bool is_private_color_class(std::string_view archived, std::string_view used) {
  constexpr std::string_view kPrivate[] = {"UIDeviceRGBColor", "UIDeviceWhiteColor", "UICGColor",
                                           "UICachedDeviceRGBColor", "UICachedDeviceWhiteColor"};
  // Both names must fit: if no class was found at all, `used` is empty, and even one of these
  // colours gets its warning, because then the object really is missing.
  return used == "UIColor" && std::find(std::begin(kPrivate), std::end(kPrivate), archived) != std::end(kPrivate);
}

void write_substitution_warnings(std::string_view label,
                                 const std::vector<std::pair<std::string, std::string>>& substitutions) {
  // Callers may pass the name with or without its extension; "Main.nib" and "Main" both print as
  // "Main".
  if (label.size() > 3 && label.ends_with(".nib")) label.remove_suffix(4);
  for (const auto& [archived, used] : substitutions) {
    if (is_private_color_class(archived, used)) continue;
    std::string line = "warning: nib " + std::string(label) + ": class " + archived + " is not implemented yet; ";
    // An empty second name is how UIClassSwapper_initWithCoder records that neither of its two
    // classes exists.
    line += used.empty() ? "its objects were left out\n" : "its objects were made as " + used + "\n";
    std::fputs(line.c_str(), stderr);
  }
}

// ---- placeholders, class swapper, image placeholders ----

GuestAddr UIProxyObject_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  // The identifier is read while the placeholder is still the decoder's current object. Then the
  // placeholder is freed and its entry in the decoder is set to nil, so that the freed address is
  // not handed out for later references.
  const std::string id = text_for(env, decoder, "UIProxiedObjectIdentifier");
  objc_free_object(env, self);
  ns_coder_replace_current_object(env, decoder, 0);
  // The first responder has no object at load time. It decodes to nil, and an action connected to
  // it is registered with a nil target, which UIKit resolves through the responder chain when the
  // event is sent.
  if (id == "IBFirstResponder") return 0;
  KeyedDecoderState& s = ns_coder_state(env, decoder);
  GuestAddr found = 0;
  // Kept apart from `found` because nil is a valid answer: a nib loaded with a nil owner gives nil
  // for its owner placeholder, while an identifier that nobody supplied raises.
  bool known = false;
  if (id == "IBFilesOwner") {
    found = s.owner;
    known = true;
  } else {
    for (const auto& [name, obj] : s.external)
      if (name == id) {
        found = obj;
        known = true;
        break;
      }
  }
  if (!known) {
    objc_raise_exception(env, "NSInternalInconsistencyException",
                         "This coder is expecting the replaced object " + id +
                             " to be returned from UIProxyObject initWithCoder:");
  }
  // An init method hands its caller an owned reference. The owner and the external objects belong
  // to someone else, so the reference is made here in place of the freed placeholder's.
  if (found) objc_send_named(env, found, "retain");
  return found;
}

// Makes an object of the class named by UIClassName, or of UIOriginalClassName if the first is not
// registered. If "MyButton" is unknown and the original is "UIButton", a UIButton is made and the
// pair is noted for the warning printed at the end of the load. If both are unknown the result is
// nil.
GuestAddr UIClassSwapper_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  const std::string a = text_for(env, decoder, "UIClassName");
  const std::string b = text_for(env, decoder, "UIOriginalClassName");
  objc_free_object(env, self);
  ns_coder_replace_current_object(env, decoder, 0);
  std::optional<GuestAddr> cls = objc_find_class_by_name(objc_runtime(env), a);
  if (!cls) {
    cls = objc_find_class_by_name(objc_runtime(env), b);
    // The decoder of a nib makes what it can and names the rest.
    ns_coder_note_substitution(env, decoder, a, cls ? b : "");
    if (!cls) return 0;
  }
  GuestAddr obj = objc_send_named(env, *cls, "alloc");
  // The new object is entered before its own init runs, so that children decoded during
  // initWithCoder: which refer back to their parent get this object and not nil.
  ns_coder_replace_current_object(env, decoder, obj);
  // Such an object has no archived state of its own, so it gets a plain init and its class need
  // not implement initWithCoder:.
  if (b == "UICustomObject") return objc_send_named(env, obj, "init");
  return objc_send_named(env, obj, "initWithCoder:", {decoder});
}

GuestAddr UIImageNibPlaceholder_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  // The name is held by the decoder, not by the placeholder, so it can still be used after the
  // placeholder is freed. An image that cannot be found decodes to nil without failing the load.
  GuestAddr name = object_for(env, decoder, "UIResourceName");
  objc_free_object(env, self);
  ns_coder_replace_current_object(env, decoder, 0);
  if (!name) return 0;
  GuestAddr image = send_class(env, "UIImage", "imageNamed:", {name});
  return image ? objc_send_named(env, image, "retain") : 0;
}

// ---- connections ----

GuestAddr connection_init(Environment& env, GuestAddr self, GuestAddr decoder, uint8_t kind) {
  // Source and destination are stored without a retain. The decoder holds them, and
  // ui_nib_instantiate sends `connect` before it releases the decoder; a connection must not be
  // used after that. The kind is 0 for an outlet and 1 for an event, and a missing event mask
  // reads as 0.
  UiRuntimeConnectionState c;
  c.source = object_for(env, decoder, "UISource");
  c.destination = object_for(env, decoder, "UIDestination");
  c.label = text_for(env, decoder, "UILabel");
  c.event_mask = static_cast<uint32_t>(as_integer(key(env, decoder, "UIEventMask")));
  c.kind = kind;
  objc_host_object_insert_uiruntimeconnection(objc_runtime(env), self, std::move(c));
  return self;
}
GuestAddr UIRuntimeOutletConnection_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  return connection_init(env, self, decoder, 0);
}
GuestAddr UIRuntimeEventConnection_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  return connection_init(env, self, decoder, 1);
}
void UIRuntimeConnection_connect(Environment& env, GuestAddr self, GuestAddr) {
  const UiRuntimeConnectionState* found = objc_host_object_get_uiruntimeconnection(objc_runtime(env), self);
  if (!found || !found->source) return;
  // Works on a copy, because the messages below run guest code while `found` points into the
  // runtime's own table.
  const UiRuntimeConnectionState c = *found;
  if (c.kind == 1 && objc_is_kind_of_class_named(env, c.source, "UIBarButtonItem")) {
    // A bar button item has one target and action, which its action connection sets.
    objc_send_named(env, c.source, "setTarget:", {c.destination});
    // For an action connection the label is a selector name, so it is interned as a selector and
    // not passed as a string.
    objc_send_named(env, c.source, "setAction:", {objc_intern_selector(env, c.label)});
    return;
  }
  if (c.kind == 1) {
    // A source made as a plain view (its control class is not there yet) has no targets.
    if (!objc_responds_to_selector_named(env, c.source, "addTarget:action:forControlEvents:")) return;
    objc_send_named(env, c.source, "addTarget:action:forControlEvents:",
         {c.destination, objc_intern_selector(env, c.label), c.event_mask});
    return;
  }
  // An outlet is set through key-value coding with the label as key: the label "titleLabel" ends
  // as setValue:destination forKey:@"titleLabel". A class without a matching setter or variable
  // therefore fails in its own setValue:forKey: handling.
  objc_send_named(env, c.source, "setValue:forKey:", {c.destination, ns_string_new_autoreleased(env, c.label)});
}

// ---- UINib ----

GuestAddr make_nib(Environment& env, GuestAddr cls, std::vector<uint8_t> bytes, std::string name) {
  // Only stores the bytes; parsing waits until instantiation, so malformed data goes unnoticed
  // here. The name serves for warnings and is empty for a nib made from data.
  GuestAddr nib = objc_alloc_instance(env, cls);
  objc_host_object_insert_uinib(objc_runtime(env), nib, UiNibState{std::move(bytes), std::move(name)});
  return objc_send_named(env, nib, "autorelease");
}
GuestAddr UINib_class_nibWithNibName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr) {
  const std::string text = ns_string_to_utf8(env, name);
  // The bundle argument is not used; the search covers the main bundle. A missing file gives nil
  // here, whereas ui_nib_load_named raises an exception for it.
  std::optional<std::vector<uint8_t>> bytes = ui_nib_find_bytes(env, text, std::nullopt);
  if (!bytes) return 0;
  return make_nib(env, self, std::move(*bytes), text);
}
GuestAddr UINib_class_nibWithData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data, GuestAddr) {
  return make_nib(env, self, data ? ns_data_bytes(env, data) : std::vector<uint8_t>{}, "");
}
GuestAddr UINib_instantiateWithOwner(Environment& env, GuestAddr self, GuestAddr, GuestAddr owner, GuestAddr options) {
  const UiNibState* s = objc_host_object_get_uinib(objc_runtime(env), self);
  // An instance made with plain alloc and init has no host state, because only the two class
  // methods attach it.
  if (!s) env_guest_crash(env, "-[UINib instantiateWithOwner:options:] on an uninitialised UINib");
  // Bytes and label are copied since instantiating runs guest code, which could release this nib
  // while the load is still reading from it.
  std::vector<uint8_t> bytes = s->bytes;
  std::string label = s->name.empty() ? "(data)" : s->name;
  UiNibExternals externals = ui_nib_external_objects_from_options(env, options);
  return ui_nib_top_level_array(env, ui_nib_instantiate(env, bytes, owner, std::move(externals), label));
}

// ---- view keys ----

GuestAddr UIView_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  ui_nib_decode_view_properties(env, self, decoder);
  return self;
}

void decode_control_flags(Environment& env, GuestAddr control, GuestAddr decoder) {
  // The archive stores the negative, so a control without the key reads false here and ends up
  // enabled.
  const bool disabled = as_flag(key(env, decoder, "UIDisabled"));
  const bool selected = as_flag(key(env, decoder, "UISelected"));
  const bool highlighted = as_flag(key(env, decoder, "UIHighlighted"));
  UiControlState& c = ui_control_state(env, control);
  c.enabled = !disabled;
  c.selected = selected;
  c.highlighted = highlighted;
}
GuestAddr UIControl_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  ui_nib_decode_view_properties(env, self, decoder);
  decode_control_flags(env, self, decoder);
  return self;
}
GuestAddr UIButton_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  ui_nib_decode_view_properties(env, self, decoder);
  decode_control_flags(env, self, decoder);
  std::optional<ArchiveValue> type_value = key(env, decoder, "UIButtonType");
  // When the archive names no type, the object's own class decides: a UIRoundedRectButton gets 1,
  // any other button 0.
  const auto type = type_value ? static_cast<uint32_t>(as_integer(type_value))
                    : objc_is_kind_of_class_named(env, self, "UIRoundedRectButton") ? 1u
                                                                                     : 0u;
  std::vector<UiButtonContent> contents;
  // The table maps a boxed control state to a UIButtonContent. The test for allKeys keeps an
  // object that is not a dictionary from being sent messages it does not understand.
  if (GuestAddr table = object_for(env, decoder, "UIButtonStatefulContent");
      table && objc_responds_to_selector_named(env, table, "allKeys")) {
    for (GuestAddr k : ns_array_to_vec(env, objc_send_named(env, table, "allKeys"))) {
      // Each key is a number object holding the state bits. An entry with key 1 and the title "Go"
      // becomes a content record for state 1 with that title.
      const uint32_t state = objc_send_named(env, k, "unsignedIntValue");
      GuestAddr content = objc_send_named(env, table, "objectForKey:", {k});
      // Only UIButtonContent objects carry a state's content; anything else is skipped.
      if (const UiButtonContentState* c = objc_host_object_get_uibuttoncontent(objc_runtime(env), content))
        contents.push_back({state, c->title, c->image, c->background_image, c->title_color});
    }
  }
  GuestAddr font = object_for(env, decoder, "UIFont");
  ui_button_state(env, self, type, contents, font);
  return self;
}
GuestAddr UIButtonContent_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  UiButtonContentState c;
  // The two arrays run in parallel, so a new key must be put at the same position in both. Each
  // object gets a retain that UIButtonContent_dealloc gives back; a field left out there would
  // leak.
  GuestAddr* const fields[] = {&c.title, &c.image, &c.background_image, &c.title_color, &c.shadow_color};
  const std::string_view keys[] = {"UITitle", "UIImage", "UIBackgroundImage", "UITitleColor", "UIShadowColor"};
  for (size_t i = 0; i < std::size(keys); i++) *fields[i] = objc_retain(env, object_for(env, decoder, keys[i]));
  objc_host_object_insert_uibuttoncontent(objc_runtime(env), self, c);
  return self;
}
void UIButtonContent_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const UiButtonContentState* found = objc_host_object_get_uibuttoncontent(objc_runtime(env), self)) {
    // The fields are copied first because a release can run another object's dealloc, and that may
    // change the table `found` points into. The host record is given up last, with the object
    // itself.
    const UiButtonContentState c = *found;
    for (GuestAddr o : {c.title, c.image, c.background_image, c.title_color, c.shadow_color})
      if (o) objc_release(env, o);
  }
  objc_free_object(env, self);
}
GuestAddr UIActivityIndicatorView_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  ui_nib_decode_view_properties(env, self, decoder);
  const auto style = static_cast<int32_t>(as_integer(key(env, decoder, "UIActivityIndicatorViewStyle")));
  const bool animating = as_flag(key(env, decoder, "UIAnimating"));
  // Defaults to true, so a spinner archived without the key disappears when it stops.
  const bool hides = as_flag(key(env, decoder, "UIHidesWhenStopped"), true);
  ui_activity_indicator_state(env, self, style, animating, hides);
  return self;
}
GuestAddr UILabel_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  ui_nib_decode_view_properties(env, self, decoder);
  GuestAddr text = object_for(env, decoder, "UIText");
  // The text is copied and not just retained, so later changes to a mutable string do not show in
  // the label. Font and colour are retained; these references let them outlast the decoder.
  if (text) text = objc_send_named(env, text, "copy");
  GuestAddr font = object_for(env, decoder, "UIFont");
  if (font) font = objc_send_named(env, font, "retain");
  GuestAddr color = object_for(env, decoder, "UITextColor");
  if (color) color = objc_send_named(env, color, "retain");
  const auto alignment = static_cast<uint32_t>(as_integer(key(env, decoder, "UITextAlignment")));
  // An absent key means one line, but an archived 0 is kept as 0, which in UIKit means no limit.
  const auto lines = static_cast<int32_t>(as_integer(key(env, decoder, "UINumberOfLines"), 1));
  const bool adjusts = as_flag(key(env, decoder, "UIAdjustsFontSizeToFit"));
  const float minimum = as_number(key(env, decoder, "UIMinimumFontSize"), 0.0f);
  GuestAddr shadow = objc_retain(env, object_for(env, decoder, "UIShadowColor"));
  // Presence is tested apart from the value, so that a label archived without an offset keeps the
  // one already in its record.
  const bool has_offset = key(env, decoder, "UIShadowOffset").has_value();
  const CGSize offset = ns_coder_decode_size(env, decoder, "UIShadowOffset");
  ui_label_state(env, self, text, font, color, alignment, lines);
  UiLabelState& l = ui_label_record(env, self);
  l.adjusts_font_size_to_fit_width = adjusts;
  l.minimum_font_size = minimum;
  if (has_offset) l.shadow_offset = offset;
  // The new colour is stored before the old one is released, so the record does not hold a
  // released object at any moment. Ownership of the reference retained above passes to the record.
  objc_release(env, std::exchange(l.shadow_color, shadow));
  // Replaces the content mode that ui_nib_decode_view_properties read from the archive, so this
  // must stay after that call.
  if (UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), self)) v->content_mode = 3;
  return self;
}

GuestAddr UIFont_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  std::optional<ArchiveValue> name_value = key(env, decoder, "UIFontName");
  GuestAddr name_obj = name_value ? ns_coder_decode_object_value(env, decoder, *name_value) : 0;
  UiFontState f;
  // An inline string is used directly, a string object is converted, and "Helvetica" stands in
  // when the name is absent or nil.
  f.name = name_value && name_value->is(Kind::String) ? name_value->text
           : name_obj                                  ? ns_string_to_utf8(env, name_obj)
                                                       : std::string("Helvetica");
  f.point_size = as_number(key(env, decoder, "UIFontPointSize"), 0.0f);
  // Written as a negated comparison so that NaN is caught along with zero and negative sizes; each
  // of them becomes 12.
  if (!(f.point_size > 0)) f.point_size = 12.0f;
  std::optional<ArchiveValue> traits = key(env, decoder, "UIFontTraits");
  const bool named_bold = f.name.find("Bold") != std::string::npos;
  // Either sign is enough: traits of 3 contain the bit 2 and give bold, and "Helvetica-Bold" gives
  // bold without any traits. The match is case-sensitive.
  f.bold = ((traits && (as_integer(traits) & 2)) || named_bold) ? 1 : 0;
  objc_host_object_insert_uifont(objc_runtime(env), self, std::move(f));
  return self;
}

GuestAddr UIColor_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  // A system colour is archived by name, a pattern colour (the grouped-table pinstripes, the
  // textured backgrounds) by the selector that makes it; components, when written, are a fallback.
  for (const char* name_key : {"UISystemColorName", "UIPatternSelector"})
    if (ui_color_set_system(env, self, text_for(env, decoder, name_key))) return self;
  // A pattern of an app's image, as UIColor's own encodeWithCoder: writes it.
  if (key(env, decoder, "UIPatternImage")) {
    objc_send_named(env, self, "initWithPatternImage:", {object_for(env, decoder, "UIPatternImage")});
    return self;
  }
  CgColorValue c;
  // A colour without an alpha key gets 0 and is fully transparent; there is no default of 1 as
  // there is for a view's alpha.
  c.a = as_number(key(env, decoder, "UIAlpha"), 0.0f);
  // The presence of UIRed chooses between the two forms. Without it the colour is a grey: UIWhite
  // 0.5 with UIAlpha 1 becomes (0.5, 0.5, 0.5, 1). With it, a missing green or blue counts as 0.
  if (!key(env, decoder, "UIRed")) {
    c.r = c.g = c.b = as_number(key(env, decoder, "UIWhite"), 0.0f);
  } else {
    c.r = as_number(key(env, decoder, "UIRed"), 0.0f);
    c.g = as_number(key(env, decoder, "UIGreen"), 0.0f);
    c.b = as_number(key(env, decoder, "UIBlue"), 0.0f);
  }
  objc_host_object_insert_uicolor(objc_runtime(env), self, c);
  return self;
}

constexpr HostMethod kNibClassMethods[] = {
    {"nibWithNibName:bundle:", host_fn<&UINib_class_nibWithNibName>},
    {"nibWithData:bundle:", host_fn<&UINib_class_nibWithData>},
};
constexpr HostMethod kNibMethods[] = {
    {"instantiateWithOwner:options:", host_fn<&UINib_instantiateWithOwner>},
};
constexpr HostMethod kProxyMethods[] = {
    {"initWithCoder:", host_fn<&UIProxyObject_initWithCoder>},
};
constexpr HostMethod kSwapperMethods[] = {
    {"initWithCoder:", host_fn<&UIClassSwapper_initWithCoder>},
};
constexpr HostMethod kImagePlaceholderMethods[] = {
    {"initWithCoder:", host_fn<&UIImageNibPlaceholder_initWithCoder>},
};
constexpr HostMethod kConnectionMethods[] = {
    {"connect", host_fn<&UIRuntimeConnection_connect>},
};
constexpr HostMethod kOutletMethods[] = {
    {"initWithCoder:", host_fn<&UIRuntimeOutletConnection_initWithCoder>},
};
constexpr HostMethod kEventMethods[] = {
    {"initWithCoder:", host_fn<&UIRuntimeEventConnection_initWithCoder>},
};
constexpr HostMethod kButtonContentMethods[] = {
    {"initWithCoder:", host_fn<&UIButtonContent_initWithCoder>},
    {"dealloc", host_fn<&UIButtonContent_dealloc>},
};
// Both connection classes inherit `connect` from UIRuntimeConnection and differ only in the kind
// their initWithCoder: records. A new kind of connection needs its own initializer here and a
// branch in UIRuntimeConnection_connect.
constexpr HostClassDescriptor kNibClasses[] = {
    {"UINib", kNibClassMethods, kNibMethods, "NSObject"},
    {"UIButtonContent", {}, kButtonContentMethods, "NSObject"},
    {"UIProxyObject", {}, kProxyMethods, "NSObject"},
    {"UIClassSwapper", {}, kSwapperMethods, "NSObject"},
    {"UIImageNibPlaceholder", {}, kImagePlaceholderMethods, "NSObject"},
    {"UIRuntimeConnection", {}, kConnectionMethods, "NSObject"},
    {"UIRuntimeOutletConnection", {}, kOutletMethods, "UIRuntimeConnection"},
    {"UIRuntimeEventConnection", {}, kEventMethods, "UIRuntimeConnection"},
};
// NSBundle's nib loading: the app bundle is searched whatever the receiver.
GuestAddr NSBundle_loadNibNamed(Environment& env, GuestAddr, GuestAddr, GuestAddr name, GuestAddr owner,
                                GuestAddr options) {
  return ui_nib_load_named(env, name, owner, options);
}
constexpr HostMethod kBundleNibMethods[] = {
    {"loadNibNamed:owner:options:", host_fn<&NSBundle_loadNibNamed>},
};
constexpr HostMethod kViewCoderMethods[] = {
    {"initWithCoder:", host_fn<&UIView_initWithCoder>},
};
constexpr HostMethod kFontCoderMethods[] = {
    {"initWithCoder:", host_fn<&UIFont_initWithCoder>},
};
constexpr HostMethod kColorCoderMethods[] = {
    {"initWithCoder:", host_fn<&UIColor_initWithCoder>},
};
constexpr HostMethod kControlCoderMethods[] = {
    {"initWithCoder:", host_fn<&UIControl_initWithCoder>},
};
constexpr HostMethod kButtonCoderMethods[] = {
    {"initWithCoder:", host_fn<&UIButton_initWithCoder>},
};
constexpr HostMethod kLabelCoderMethods[] = {
    {"initWithCoder:", host_fn<&UILabel_initWithCoder>},
};
constexpr HostMethod kActivityCoderMethods[] = {
    {"initWithCoder:", host_fn<&UIActivityIndicatorView_initWithCoder>},
};
// Adds nib decoding to classes whose main descriptors are not in this table. The view subclasses
// do not call super; each initWithCoder: here calls ui_nib_decode_view_properties itself, and a
// new view class has to do the same to get its frame, colour and subviews.
constexpr HostCategoryDescriptor kNibCategories[] = {
    {"NSBundle", {}, kBundleNibMethods},
    {"UIView", {}, kViewCoderMethods},
    {"UIControl", {}, kControlCoderMethods},
    {"UIButton", {}, kButtonCoderMethods},
    {"UILabel", {}, kLabelCoderMethods},
    {"UIActivityIndicatorView", {}, kActivityCoderMethods},
    {"UIFont", {}, kFontCoderMethods},
    {"UIColor", {}, kColorCoderMethods},
};

// Runs the parts deferred under the decoder's instantiation, also those their own messages defer.
void run_deferred(Environment& env, GuestAddr decoder) {
  // Each round takes the whole list out before running it, because a part may defer more work or
  // start another nib load, and either would change the lists being walked. If part A defers part
  // B, the first round runs A, the second runs B and the third finds nothing and returns.
  for (;;) {
    std::vector<UiNibDeferredPart> parts;
    for (UiNibDecoding& d : uikit_state(env).nib_decodings)
      if (d.decoder == decoder) parts = std::exchange(d.deferred, {});
    if (parts.empty()) return;
    for (const UiNibDeferredPart& part : parts) part.finish(env, part);
  }
}

// Enters an instantiation's decoder in the list of those in progress, for as long as it lives;
// a guest exception leaving the instantiation takes it out too.
class NibDecodingScope {
 public:
  NibDecodingScope(Environment& env, GuestAddr decoder) : env_(env), decoder_(decoder) {
    uikit_state(env_).nib_decodings.push_back({decoder, {}});
  }
  ~NibDecodingScope() {
    // Guest code can load a nib while another is loading, so several entries may exist. The entry
    // is looked up by decoder from the back, where the newest one is, instead of simply dropping
    // the last.
    std::vector<UiNibDecoding>& list = uikit_state(env_).nib_decodings;
    for (auto it = list.end(); it != list.begin();)
      if ((--it)->decoder == decoder_) {
        list.erase(it);
        return;
      }
  }
  // A copy would take the entry out when it is destroyed, while the first scope still counts on
  // it.
  NibDecodingScope(const NibDecodingScope&) = delete;
  NibDecodingScope& operator=(const NibDecodingScope&) = delete;

 private:
  Environment& env_;
  GuestAddr decoder_;
};

}  // namespace

std::optional<std::vector<uint8_t>> ui_nib_find_bytes(Environment& env, std::string_view name,
                                                      std::optional<std::string_view> subdirectory) {
  if (name.size() > 3 && name.ends_with(".nib")) name.remove_suffix(4);
  // The device-specific variant wins: "Main.nib" looks for "Main~iphone" first and "Main" second.
  // A variant that exists but cannot be read does not end the search.
  const std::string candidates[] = {std::string(name) + "~iphone", std::string(name)};
  for (const std::string& candidate : candidates) {
    std::optional<std::string> path = ns_bundle_find_main_resource(env, candidate, "nib", subdirectory.value_or(""));
    if (!path) continue;
    std::optional<MappedPath> host = fs_host_path(env_fs(env), *path);
    if (!host) continue;
    std::error_code ec;
    std::optional<std::vector<uint8_t>> bytes;
    // A nib may be a directory holding the archive under a fixed name, with runtime.nib preferred
    // over objects.nib. Passing an error code keeps a failed query from throwing; the path is then
    // tried as a plain file.
    if (std::filesystem::is_directory(host->host, ec)) {
      bytes = env_read_guest_file(env, host->host / "runtime.nib");
      if (!bytes) bytes = env_read_guest_file(env, host->host / "objects.nib");
    } else {
      bytes = env_read_guest_file(env, host->host);
    }
    if (bytes) return bytes;
  }
  return std::nullopt;
}

// Runs the complete load and returns the top-level objects, leaving out the owner and externals.
// Each returned object carries one retain that the caller must release or keep. Bytes that cannot
// be parsed end the guest program, while unknown classes only lead to warnings.
std::vector<GuestAddr> ui_nib_instantiate(Environment& env, std::span<const uint8_t> bytes, GuestAddr owner,
                                          UiNibExternals externals, std::string_view label) {
  ArchiveReadResult parsed = nib_parse(bytes, !env_plain_engine(env));
  if (const std::string* error = std::get_if<std::string>(&parsed)) env_guest_crash(env, "cannot load nib: " + *error);
  // The external objects are noted before `externals` is moved into the decoder. Later steps need
  // them to pass over objects that this nib did not create.
  std::vector<GuestAddr> external_ids;
  for (const auto& e : externals) external_ids.push_back(e.second);
  GuestAddr decoder =
      ns_coder_new_decoder(env, "UINibDecoder", std::move(std::get<DecodedArchive>(parsed)), owner, std::move(externals));
  // An optional, so that the scope can be closed halfway through the function and still be closed
  // by unwinding if guest code raises before that.
  std::optional<NibDecodingScope> decoding(std::in_place, env, decoder);
  // Asking for this array is what builds the object graph: decoding an element runs its
  // initWithCoder:, which in turn decodes whatever that object refers to.
  const std::vector<GuestAddr> objects = elements_for(env, decoder, "UINibObjectsKey");
  const std::vector<GuestAddr> top_level = elements_for(env, decoder, "UINibTopLevelObjectsKey");
  run_deferred(env, decoder);
  // Connections are decoded after the deferred parts have run. They may bring in further objects
  // that defer work of their own, hence the second run.
  const std::vector<GuestAddr> connections = elements_for(env, decoder, "UINibConnectionsKey");
  run_deferred(env, decoder);
  // Closed before guest code sees the connections: from here on ui_nib_after_decoding runs a part
  // at once, since nobody would collect it any more.
  decoding.reset();
  for (GuestAddr connection : connections)
    if (connection) objc_send_named(env, connection, "connect");
  // Controllers whose views came with them owe viewDidLoad from here on, with every outlet made:
  // at once when their view was asked for during the load, else at their first `view`.
  std::vector<GuestAddr> decoded;
  // The objects are gathered into a list of their own first, because telling a controller can run
  // guest code such as viewDidLoad, and that must not happen while the decoder's records are being
  // walked.
  for (const KeyedDecoderState::Decoded& d : ns_coder_state(env, decoder).decoded)
    if (d.done && d.object && d.object != owner && !contains(external_ids, d.object)) decoded.push_back(d.object);
  for (GuestAddr o : decoded) ui_view_controller_nib_connected(env, o);

  // An object in both lists gets awakeFromNib once, thanks to the check against `awake`. Owner and
  // externals are left out, as they were alive before the load. The messages start only after the
  // list is complete, with every connection already made.
  std::vector<GuestAddr> awake;
  for (const std::vector<GuestAddr>* list : {&objects, &top_level})
    for (GuestAddr o : *list)
      if (o && o != owner && !contains(external_ids, o) && !contains(awake, o)) awake.push_back(o);
  for (GuestAddr o : awake)
    if (objc_responds_to_selector_named(env, o, "awakeFromNib")) objc_send_named(env, o, "awakeFromNib");

  // Windows come after awakeFromNib, so objects have finished their setup before anything is put
  // on screen.
  for (GuestAddr w : elements_for(env, decoder, "UINibVisibleWindowsKey"))
    if (w && objc_is_kind_of_class_named(env, w, "UIWindow")) objc_send_named(env, w, "makeKeyAndVisible");

  std::vector<GuestAddr> result;
  for (GuestAddr o : top_level)
    if (o && o != owner && !contains(external_ids, o)) result.push_back(o);
  // The decoder holds the decoded objects, so the caller's references must be taken before the
  // decoder is released below. The substitutions are copied out beforehand for the same reason.
  for (GuestAddr o : result) objc_send_named(env, o, "retain");
  const std::vector<std::pair<std::string, std::string>> substitutions = ns_coder_state(env, decoder).substitutions;
  objc_send_named(env, decoder, "release");
  write_substitution_warnings(label, substitutions);
  return result;
}

UiNibExternals ui_nib_external_objects_from_options(Environment& env, GuestAddr options) {
  if (!options) return {};
  // UINibProxiesKey is the 3.0 name of the same option.
  GuestAddr table =
      objc_send_named(env, options, "objectForKey:", {ns_string_new_autoreleased(env, "UINibExternalObjects")});
  if (!table) table = objc_send_named(env, options, "objectForKey:", {ns_string_new_autoreleased(env, "UINibProxiesKey")});
  return ui_nib_external_objects_from_table(env, table);
}

UiNibExternals ui_nib_external_objects_from_table(Environment& env, GuestAddr table) {
  UiNibExternals out;
  if (!table) return out;
  // Pairs each placeholder identifier with its object, to be matched by
  // UIProxyObject_initWithCoder. The objects are not retained here, so the dictionary has to stay
  // alive during the load.
  for (GuestAddr k : ns_array_to_vec(env, objc_send_named(env, table, "allKeys")))
    out.emplace_back(ns_string_to_utf8(env, k), objc_send_named(env, table, "objectForKey:", {k}));
  return out;
}

GuestAddr ui_nib_top_level_array(Environment& env, const std::vector<GuestAddr>& objects) {
  // Takes over the references returned by ui_nib_instantiate. The array retains its elements, so
  // each extra reference is dropped afterwards; releasing first could destroy an object that
  // nothing else holds. The caller gets an autoreleased array.
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), objects);
  objc_send_named(env, array, "autorelease");
  for (GuestAddr o : objects) objc_send_named(env, o, "release");
  return array;
}

void ui_nib_load_main(Environment& env, const std::string& name, GuestAddr owner) {
  std::optional<std::vector<uint8_t>> bytes = ui_nib_find_bytes(env, name, std::nullopt);
  if (!bytes) env_guest_crash(env, "main nib " + name + " (NSMainNibFile) was not found in the bundle");
  std::vector<GuestAddr> top = ui_nib_instantiate(env, *bytes, owner, {}, name);
  // The references are kept in the shared state and not released, because top-level objects of the
  // main nib may have no other owner.
  std::vector<GuestAddr>& kept = uikit_state(env).main_nib_objects;
  kept.insert(kept.end(), top.begin(), top.end());
}

bool ui_nib_load_into_owner(Environment& env, std::string_view name, std::optional<std::string_view> subdirectory,
                            GuestAddr owner, UiNibExternals externals) {
  std::optional<std::vector<uint8_t>> bytes = ui_nib_find_bytes(env, name, subdirectory);
  if (!bytes) return false;
  // The top-level references are dropped at once, so an object survives only if the load gave it
  // another holder, such as an outlet of the owner that retains it. False means that no file was
  // found, and nothing has been changed then.
  for (GuestAddr o : ui_nib_instantiate(env, *bytes, owner, std::move(externals), name)) objc_send_named(env, o, "release");
  return true;
}

GuestAddr ui_nib_load_named(Environment& env, GuestAddr name, GuestAddr owner, GuestAddr options) {
  const std::string text = ns_string_to_utf8(env, name);
  std::optional<std::vector<uint8_t>> bytes = ui_nib_find_bytes(env, text, std::nullopt);
  // A missing nib is an exception the guest can catch, unlike the main nib, whose absence ends the
  // program.
  if (!bytes) {
    objc_raise_exception(env, "NSInternalInconsistencyException", "Could not load NIB in bundle with name '" + text + "'");
  }
  UiNibExternals externals = ui_nib_external_objects_from_options(env, options);
  return ui_nib_top_level_array(env, ui_nib_instantiate(env, *bytes, owner, std::move(externals), text));
}

void ui_nib_decode_view_properties(Environment& env, GuestAddr view, GuestAddr decoder) {
  const CGRect bounds = ns_coder_decode_rect(env, decoder, "UIBounds");
  const CGPoint center = ns_coder_decode_point(env, decoder, "UICenter");
  // The frame is worked out from centre and size: a centre of (160, 240) with bounds of 100 by 50
  // gives the origin (110, 215). The origin of the bounds plays no part in it and is stored with
  // the view's state below.
  ui_view_create_layer(env, view,
                       CGRect{{center.x - bounds.size.width / 2, center.y - bounds.size.height / 2}, bounds.size});
  const CGAffineTransform transform = ns_coder_decode_affine_transform(env, decoder, "UITransform");
  GuestAddr background = object_for(env, decoder, "UIBackgroundColor");
  // This retain is either handed to the view's record or, if there is no record, given back in the
  // else branch.
  if (background) objc_send_named(env, background, "retain");
  const bool opaque = as_flag(key(env, decoder, "UIOpaque"));
  const bool hidden = as_flag(key(env, decoder, "UIHidden"));
  const float alpha = as_number(key(env, decoder, "UIAlpha"), 1.0f);
  const auto mask = static_cast<uint32_t>(as_integer(key(env, decoder, "UIAutoresizingMask")));
  // Together with alpha, which defaults to 1, this is the exception among these keys: the other
  // flags and numbers read as false or 0 when absent.
  const bool autoresizes = as_flag(key(env, decoder, "UIAutoresizeSubviews"), true);
  const bool clips = as_flag(key(env, decoder, "UIClipsToBounds"));
  const auto content_mode = static_cast<uint32_t>(as_integer(key(env, decoder, "UIContentMode")));
  // Negative tags keep their 32-bit pattern: -1 is stored as 4294967295 and reads as -1 again when
  // taken as signed.
  const auto tag = static_cast<uint32_t>(as_integer(key(env, decoder, "UITag")));
  const bool interaction_disabled = as_flag(key(env, decoder, "UIUserInteractionDisabled"));
  const bool multiple_touch = as_flag(key(env, decoder, "UIMultipleTouchEnabled"));
  // The record is fetched after the last of the reads above, since decoding objects can create
  // other host objects while a pointer into the table would be held.
  if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view)) {
    s->bounds = bounds;
    s->transform = transform;
    // The new background was retained above, so dropping the old reference does no harm even when
    // both are the same object.
    if (s->background_color) objc_release(env, s->background_color);
    s->background_color = background;
    s->opaque = opaque;
    s->hidden = hidden;
    s->alpha = alpha;
    s->autoresizing_mask = mask;
    s->autoresizes_subviews = autoresizes;
    s->clips_to_bounds = clips;
    s->content_mode = content_mode;
    s->tag = tag;
    s->user_interaction_enabled = !interaction_disabled;
    s->multiple_touch_enabled = multiple_touch;
  } else if (background) {
    objc_release(env, background);
  }
  // Subviews come last, when the view's own state is in place, because decoding them runs their
  // initializers, which may refer back to this view. They are added in archive order, which sets
  // which one lies in front; nil entries are skipped.
  for (GuestAddr sub : elements_for(env, decoder, "UISubviews"))
    if (sub) ui_view_add_subview(env, view, sub);
}

// These spans view constant tables with static storage, so they stay valid for the whole run.
std::span<const HostClassDescriptor> uikit_nib_classes() { return kNibClasses; }
std::span<const HostCategoryDescriptor> uikit_nib_categories() { return kNibCategories; }

// This and the next three functions offer the same conversions to decoders elsewhere in UIKit,
// with the same rule that a fallback covers an absent key and not one of the wrong kind.
int64_t ui_nib_integer(Environment& env, GuestAddr decoder, std::string_view name, int64_t fallback) {
  return as_integer(key(env, decoder, name), fallback);
}
bool ui_nib_flag(Environment& env, GuestAddr decoder, std::string_view name, bool fallback) {
  return as_flag(key(env, decoder, name), fallback);
}
// The object is borrowed from the decoder; a caller that keeps it beyond the load must retain it.
GuestAddr ui_nib_object(Environment& env, GuestAddr decoder, std::string_view name) {
  return object_for(env, decoder, name);
}
float ui_nib_number(Environment& env, GuestAddr decoder, std::string_view name, float fallback) {
  return as_number(key(env, decoder, name), fallback);
}

// True from the creation of the decoder until its objects and connections are decoded; already
// false while `connect` and awakeFromNib are being sent.
bool ui_nib_decoding_in_progress(Environment& env, GuestAddr decoder) {
  for (const UiNibDecoding& d : uikit_state(env).nib_decodings)
    if (d.decoder == decoder) return true;
  return false;
}

// Puts a step off until the object graph is decoded, for work that needs objects which may be only
// half initialised now. Parts of one decoder run in the order they were added.
void ui_nib_after_decoding(Environment& env, GuestAddr decoder, UiNibDeferredPart part) {
  for (UiNibDecoding& d : uikit_state(env).nib_decodings)
    if (d.decoder == decoder) {
      d.deferred.push_back(std::move(part));
      return;
    }
  // With no nib load in progress for this decoder there is nothing to wait for, and no later
  // run_deferred would pick the part up, so it runs before this function returns.
  part.finish(env, part);
}

// Unlike text_for, this tells an absent or nil string from one that is present but empty: the
// former gives nullopt, the latter an empty string.
std::optional<std::string> ui_nib_string(Environment& env, GuestAddr decoder, std::string_view name) {
  std::optional<ArchiveValue> v = key(env, decoder, name);
  if (!v) return std::nullopt;
  if (v->is(Kind::String)) return v->text;
  GuestAddr obj = ns_coder_decode_object_value(env, decoder, *v);
  if (!obj) return std::nullopt;
  return ns_string_to_utf8(env, obj);
}

}  // namespace vh
