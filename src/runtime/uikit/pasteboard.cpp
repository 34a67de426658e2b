// UIPasteboard: in-memory pasteboards, apart from the host's clipboard, each permanent once made
// and found again by its name.
#include "runtime/uikit/pasteboard.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "common/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/shared_objects.h"

namespace vh {

namespace {

constexpr std::string_view kGeneralPasteboard = "com.apple.UIKit.pboard.general";
constexpr std::string_view kUtf8PlainText = "public.utf8-plain-text";
constexpr std::string_view kPlainText = "public.text";

UiMiscState& misc_state(Environment& env) { return env_state<UiMiscState>(env); }

GuestAddr copy_of(Environment& env, GuestAddr obj) { return objc_send_named(env, obj, "copy"); }

PasteboardState* board(Environment& env, GuestAddr obj) { return objc_host_object_get_pasteboard(objc_runtime(env), obj); }

GuestAddr enter_pasteboard(Environment& env, GuestAddr cls, const std::string& key, GuestAddr name) {
  GuestAddr p = ui_new_permanent(env, cls);
  objc_host_object_insert_pasteboard(objc_runtime(env), p, PasteboardState{{}, name});
  misc_state(env).pasteboards[key] = p;
  return p;
}

GuestAddr UIPasteboard_class_generalPasteboard(Environment& env, GuestAddr self, GuestAddr) {
  const std::string key(kGeneralPasteboard);
  auto& map = misc_state(env).pasteboards;
  if (auto it = map.find(key); it != map.end()) return it->second;
  return enter_pasteboard(env, ns_receiver_class(env, self), key, ns_string_intern(env, kGeneralPasteboard));
}
GuestAddr UIPasteboard_class_pasteboardWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name,
                                                uint32_t create) {
  const std::string key = ns_string_to_utf8(env, name);
  auto& map = misc_state(env).pasteboards;
  if (auto it = map.find(key); it != map.end()) return it->second;
  if (!(create & 0xFF)) return 0;
  GuestAddr cls = ns_receiver_class(env, self);
  return enter_pasteboard(env, cls, key, copy_of(env, name));
}
GuestAddr UIPasteboard_name(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  return s ? s->name : 0;
}
// Replaces every item of a pasteboard by (type, value), both already owned; the replaced ones are
// released.
void replace_items(Environment& env, GuestAddr self, GuestAddr type, GuestAddr value) {
  PasteboardState* s = board(env, self);
  if (!s) return;
  std::vector<std::pair<GuestAddr, GuestAddr>> old = std::exchange(s->items, {{type, value}});
  for (auto [t, v] : old) {
    if (t) objc_release(env, t);
    if (v) objc_release(env, v);
  }
}
void UIPasteboard_setString(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  if (!board(env, self)) return;
  replace_items(env, self, ns_string_intern(env, kUtf8PlainText), copy_of(env, text));
}
void UIPasteboard_setValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr type) {
  if (!board(env, self)) return;
  GuestAddr type_copy = copy_of(env, type);
  replace_items(env, self, type_copy, copy_of(env, value));
}
GuestAddr UIPasteboard_valueForType(Environment& env, GuestAddr self, GuestAddr, GuestAddr type) {
  PasteboardState* s = board(env, self);
  if (!s) return 0;
  const std::vector<std::pair<GuestAddr, GuestAddr>> items = s->items;  // isEqual: may run guest code
  for (auto [t, v] : items)
    if (ns_object_is_equal(env, t, type)) return v;
  return 0;
}
GuestAddr UIPasteboard_string(Environment& env, GuestAddr self, GuestAddr) {
  PasteboardState* s = board(env, self);
  if (!s) return 0;
  const std::vector<std::pair<GuestAddr, GuestAddr>> items = s->items;
  for (auto [t, v] : items) {
    if (!t || !objc_is_kind_of_class_named(env, t, "NSString")) continue;
    const std::string text = ns_string_to_utf8(env, t);
    if (text != kPlainText && text != kUtf8PlainText) continue;
    if (!v || objc_is_kind_of_class_named(env, v, "NSString")) return v;
    std::vector<uint8_t> bytes = ns_data_bytes(env, v);
    std::string decoded = utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return objc_autorelease(env, ns_string_from_utf8(env, decoded));
  }
  return 0;
}
void UIPasteboard_setPersistent(Environment&, GuestAddr, GuestAddr, uint32_t) {}

constexpr HostMethod kPasteboardClassMethods[] = {
    {"generalPasteboard", host_fn<&UIPasteboard_class_generalPasteboard>},
    {"pasteboardWithName:create:", host_fn<&UIPasteboard_class_pasteboardWithName>},
};
constexpr HostMethod kPasteboardMethods[] = {
    {"name", host_fn<&UIPasteboard_name>, HostCallKind::leaf},
    {"setPersistent:", host_fn<&UIPasteboard_setPersistent>, HostCallKind::leaf},
    {"setString:", host_fn<&UIPasteboard_setString>},
    {"string", host_fn<&UIPasteboard_string>},
    {"setData:forPasteboardType:", host_fn<&UIPasteboard_setValue>},
    {"setValue:forPasteboardType:", host_fn<&UIPasteboard_setValue>},
    {"dataForPasteboardType:", host_fn<&UIPasteboard_valueForType>},
    {"valueForPasteboardType:", host_fn<&UIPasteboard_valueForType>},
};
constexpr HostClassDescriptor kPasteboardClasses[] = {
    {"UIPasteboard", kPasteboardClassMethods, kPasteboardMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_pasteboard_classes() { return kPasteboardClasses; }

}  // namespace vh
