// Styled text: NSAttributedString and NSMutableAttributedString keep UTF-16 units with one
// attribute-dictionary id per unit (no run structure; the reading methods find runs by walking
// the units, by identity or by value), and NSParagraphStyle with NSMutableParagraphStyle keep
// their thirteen layout words.
//
// Contents change only through ns_attributed_string_set_contents, which retains the new ids once
// per unit before it releases the old ones.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsAttributedStringState {
  std::u16string text;
  std::vector<GuestAddr> attributes;  // one per unit; each non-nil id holds one retain
};
VH_HOST_STATE_ACCESSORS(NsAttributedStringState, nsattributedstring)

// Lays the contents into the object: retains the new ids (one per slot), installs, releases the
// ids the object held before.
// Each unit costs the host its UTF-16 unit and its attribute id, twice while an edit works on a
// copy of the contents: a text of `units` units whose cost could never fit the guest's memory
// stops the app ("NSAttributedString: a text of N bytes is too large").
void ns_attributed_string_check_size(Environment& env, uint64_t units);
void ns_attributed_string_set_contents(Environment& env, GuestAddr obj, std::u16string text,
                                       std::vector<GuestAddr> attributes);
// The object's text length when location + length (without wrap-around) lies inside it;
// otherwise NSRangeException with the method name in the reason.
uint32_t ns_attributed_string_check_range(Environment& env, GuestAddr obj, uint32_t location, uint32_t length,
                                          std::string_view method);
// A copy of the object's contents; empty for an object without them.
NsAttributedStringState ns_attributed_string_contents(Environment& env, GuestAddr obj);

// The mutable strings that mutableString handed out, each a live view of its attributed string:
// a view holds a reference to its attributed string, and the attributed string's text is laid
// into every view of it whenever its contents change.
struct AttributedStringViews {
  std::map<GuestAddr, std::vector<GuestAddr>> views_of;  // attributed string -> its views
  std::map<GuestAddr, GuestAddr> owner_of;               // view -> its attributed string
};
// Lays the attributed string's text into every view of it (attributed_edit.cpp).
void ns_attributed_string_update_views(Environment& env, GuestAddr obj);

// The thirteen words of a paragraph style: ten floats (as their bits), alignment, line-break
// mode and writing direction.
struct NsParagraphStyleState {
  std::array<uint32_t, 13> words;
};
VH_HOST_STATE_ACCESSORS(NsParagraphStyleState, nsparagraphstyle)

std::span<const HostClassDescriptor> foundation_attributed_classes();
// NSMutableAttributedString and the class of its mutableString views (attributed_edit.cpp).
std::span<const HostClassDescriptor> foundation_attributed_edit_classes();

}  // namespace vh
