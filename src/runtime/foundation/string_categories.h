// The methods NSString gains as host categories (string_categories.cpp), and the text work behind
// them.
//
//   ns_string_pad_units(u"abc", u"xy", 6, 1) == u"abcyxy"
//   ns_text_lines("a\r\nb\n") == {"a", "b"}
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// initWithContentsOfFile:encoding:error: sent to the receiver with the encoding guessed from the
// file's first bytes (10 for a UTF-16 mark, else 4 for valid UTF-8 and 5 for any other bytes; 4
// when the file cannot be read); the guess is stored through encoding_out on success.
GuestAddr ns_string_init_with_file_guessing_encoding(Environment& env, GuestAddr self, GuestAddr path,
                                                     GuestAddr encoding_out, GuestAddr error_out);

// The lines of a text as enumerateLinesUsingBlock: gives them: split at every line feed, one
// carriage return dropped from each line's end, no empty line after a final line feed, and one
// empty line for the empty text.
std::vector<std::string> ns_text_lines(std::string_view text);
// The units padded or cut to n: s itself cut to n when it is long enough, else s followed by the
// pad's units from index i on, cyclically (an empty pad adds nothing).
std::u16string ns_string_pad_units(std::u16string_view s, std::u16string_view pad, uint32_t n, uint32_t i);

// A new autoreleased NSString of exactly length guest bytes read as UTF-8, U+FFFD for every
// invalid sequence (a NUL stays in the text).
GuestAddr ns_string_from_file_system_representation(Environment& env, GuestAddr bytes, uint32_t length);

// The path "joined" from components as pathWithComponents: does it.
std::string ns_path_from_components(std::span<const std::string> components);

std::span<const HostCategoryDescriptor> foundation_string_categories();

}  // namespace vh
