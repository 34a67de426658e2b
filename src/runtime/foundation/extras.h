// The methods later system versions added to Foundation classes whose cores live elsewhere, as
// host categories: conveniences that forward to what the classes already answer (strings from
// file URLs with the offline answer for every other URL, locale-free descriptions, URLs from
// their parts, subscripts, set additions, small constructors) in extras.cpp; the block
// enumerations, tests and binary search of the collections in extras_blocks.cpp; the string
// initialisers over raw bytes, the encoding test, padding, percent decoding and the substring
// test in extras_strings.cpp.
//
//   ns_string_pad_units(u"abc", u"xy", 6, 1) == u"abcyxy"
//   ns_text_lines("a\r\nb\n") == {"a", "b"}
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The guest's NSNotFound.
inline constexpr uint32_t kNsNotFound = 2147483647;

// The path of a file URL: the URL's absolute string must begin with the five bytes "file:";
// otherwise (another scheme, nil, an object that is no URL) the offline error NSURLErrorDomain
// -1009 is stored through error_out when it is not NULL and the answer is nothing.
std::optional<GuestAddr> ns_url_require_file_path(Environment& env, GuestAddr url, GuestAddr error_out);
// initWithContentsOfFile:encoding:error: sent to the receiver with the encoding guessed from the
// file's first bytes (10 for a UTF-16 mark, else 4 for valid UTF-8 and 5 for any other bytes; 4
// when the file cannot be read); the guess is stored through encoding_out on success.
GuestAddr ns_string_init_with_file_guessing_encoding(Environment& env, GuestAddr self, GuestAddr path,
                                                     GuestAddr encoding_out, GuestAddr error_out);

// The lines of a text as enumerateLinesUsingBlock: gives them: split at every line feed, one
// carriage return dropped from each line's end, no empty line after a final line feed, and one
// empty line for the empty text.
std::vector<std::string> ns_text_lines(std::string_view text);
// The binary search of indexOfObject:inSortedRange:options:usingComparator: over [lo, hi), with
// compare(mid) the comparator's answer for element mid against the searched object and the
// options 0x100 (first equal), 0x200 (last equal) and 0x400 (insertion index).
uint32_t ns_sorted_range_search(uint32_t lo, uint32_t hi, uint32_t options,
                                const std::function<int32_t(uint32_t)>& compare);
// The units padded or cut to n: s itself cut to n when it is long enough, else s followed by the
// pad's units from index i on, cyclically (an empty pad adds nothing).
std::u16string ns_string_pad_units(std::u16string_view s, std::u16string_view pad, uint32_t n, uint32_t i);

// A new autoreleased NSString of exactly length guest bytes read as UTF-8, U+FFFD for every
// invalid sequence (a NUL stays in the text).
GuestAddr ns_string_from_file_system_representation(Environment& env, GuestAddr bytes, uint32_t length);

std::span<const HostCategoryDescriptor> foundation_extras_categories();
std::span<const HostCategoryDescriptor> foundation_extras_block_categories();
std::span<const HostCategoryDescriptor> foundation_extras_string_categories();

}  // namespace vh
