// Foundation's strings: the host form of string objects and the operations through which every
// subsystem makes and reads them.
//
// Three kinds of guest object carry string text: objects allocated through NSString's alloc (and
// those the operations below make) keep an NsStringState in the host-object store; the app's
// string literals (class __NSCFConstantString) are read in place from the image; objects of the
// app's own NSString subclasses without host text answer through their own UTF8String. Text is
// held as UTF-8; lengths, indices and characters are UTF-16 units of it.
//
//   GuestAddr s = ns_string_from_utf8(env, "text");        // +1, class NSString
//   std::string t = ns_string_to_utf8(env, any_string);   // "" for nil
//   GuestAddr k = ns_string_intern(env, "NSSomeKey");       // permanent, not owned
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host state of one string object.
// The app's buffer of UTF-16 units under a mutable string made over it (the no-copy CF strings):
// each edit writes the string's units there while they fit in capacity units.
struct NsExternalUnits {
  GuestAddr chars = 0;
  uint32_t capacity = 0;
};

struct NsStringState {
  std::string text;  // valid UTF-8, never an unpaired surrogate
  // The last C string handed out for this object (UTF8String and kin), and its pending-free
  // ticket (runtime/core/pending_frees.h).
  std::optional<GuestAddr> c_buffer;
  uint64_t c_buffer_ticket = 0;
  // The text's UTF-16 units, made on first use; dies with the state, which new text replaces.
  mutable std::shared_ptr<const std::u16string> units;
  std::optional<NsExternalUnits> external;
};
VH_HOST_STATE_ACCESSORS(NsStringState, nsstring)

// A new NSString (class NSString exactly) holding a copy of the text, +1, without a C string.
GuestAddr ns_string_from_utf8(Environment& env, std::string_view text);
// The same for class NSMutableString.
GuestAddr ns_string_mutable_from_utf8(Environment& env, std::string_view text);
// The text of any guest string as an owned copy; nil gives "". An object that is no string, or a
// string without text that does not answer UTF8String itself, is a guest crash.
std::string ns_string_to_utf8(Environment& env, GuestAddr str);
// The host text of a string object, when that is its text: nullptr for objects without one and
// for an app's subclass that keeps its own text and answers length and characterAtIndex: itself.
NsStringState* ns_string_text_state(Environment& env, GuestAddr str);
// The UTF-16 units of any guest string (shared with the string's cache; do not keep it across
// changes of the string).
std::shared_ptr<const std::u16string> ns_string_units(Environment& env, GuestAddr str);
// The class a class method makes its objects of: the receiver when it is a registered class,
// else the class read from its isa.
GuestAddr ns_receiver_class(Environment& env, GuestAddr receiver);
// The constructor behind the class methods: an instance of the receiver's class (NSString for a
// literal's class) with the text, autoreleased.
GuestAddr ns_string_new_autoreleased_of_class(Environment& env, GuestAddr receiver, std::string_view text);
// A new NSString of the text, autoreleased.
GuestAddr ns_string_new_autoreleased(Environment& env, std::string_view text);
// The one permanent NSString of the text; not owned by the caller.
GuestAddr ns_string_intern(Environment& env, std::string_view text);
// For each text in order a new NSString, autoreleased.
std::vector<GuestAddr> ns_autoreleased_strings(Environment& env, std::span<const std::string> texts);
// A guest-heap C string of the bytes (and a NUL) handed to the app on the object's behalf: the
// object's new c_buffer when it has host text (it lives while the object keeps it; the previous
// one is let go), otherwise queued for the run loop at once. A buffer nothing keeps is freed when
// the autorelease pool current at its making is popped, or by the run loop, whichever is first.
GuestAddr ns_string_make_c_buffer(Environment& env, GuestAddr obj, std::string_view bytes);
// Gives the object new text: frees its C string at once, then stores a fresh state (which keeps
// the app's buffer under the string, if any, and writes the text there).
void ns_string_replace_text(Environment& env, GuestAddr obj, std::string text);
// Puts the mutable string over the app's buffer: its text becomes the buffer's first length units
// and each later edit is written there, until the text outgrows capacity units (then it has
// storage of its own again). A NULL buffer only sets the text empty.
void ns_string_set_external_units(Environment& env, GuestAddr obj, GuestAddr chars, uint32_t length,
                                  uint32_t capacity);
// A text whose C string could never fit the guest heap is too large: a string that grows past
// it (an app that doubles a string in a loop) stops the app with "<owner>: a text of N bytes is
// too large" before the host's memory follows. Every string's text is checked as it is made;
// the builders of long texts check their sum before they build it.
void ns_check_text_size(Environment& env, uint64_t bytes, std::string_view owner = "NSString");
// Appends the pieces to a text being built (a description, a joined text), checking the sum first.
void ns_text_append(Environment& env, std::string& out, std::initializer_list<std::string_view> pieces);
// The bytes of a string's UTF-8 text, without copying it where the host holds it.
uint64_t ns_string_utf8_size(Environment& env, GuestAddr str);
// The same with the text appended to the object's own (valid UTF-8 in, as the object's text is).
void ns_string_append_text(Environment& env, GuestAddr obj, std::string_view extra);
// The text of a format with %@ (an object's description, "(null)" for nil) and the arguments;
// nil gives "". Invalid UTF-8 in the output becomes U+FFFD.
std::string ns_string_format(Environment& env, GuestAddr format, GuestVarArgs& args);

std::span<const HostClassDescriptor> foundation_string_classes();
// The format and numeric-value methods of NSString and NSMutableString (string_format.cpp).
std::span<const HostCategoryDescriptor> foundation_string_format_categories();
// Comparison, search, substrings, replacement, padding, splitting, lines and case mapping
// (string_search_methods.cpp).
std::span<const HostCategoryDescriptor> foundation_string_search_categories();
// NSMutableString editing (string_edit.cpp).
std::span<const HostCategoryDescriptor> foundation_string_edit_categories();
// Path methods and percent escapes (string_path_methods.cpp).
std::span<const HostCategoryDescriptor> foundation_string_path_categories();
// Encodings, C strings, byte buffers, text files and file URLs (string_encoding_methods.cpp).
std::span<const HostCategoryDescriptor> foundation_string_encoding_categories();
// The older C-string and file forms, line and character ranges, substring enumeration, folding,
// normalisation and tilde paths (string_members.cpp).
std::span<const HostCategoryDescriptor> foundation_string_member_categories();

// The whole file at the guest path of a string object: nothing for a path fs_host_path does not
// map, a folder or a host read error.
std::optional<std::vector<uint8_t>> ns_read_file_at_guest_path(Environment& env, GuestAddr path);
// A new autoreleased NSString of exactly length guest bytes read as UTF-8, U+FFFD for every
// invalid sequence (a NUL stays in the text).
GuestAddr ns_string_from_file_system_representation(Environment& env, GuestAddr bytes, uint32_t length);

}  // namespace vh
