// The type rules of method signatures and invocations: how a method type string such as
// "v12@0:4@8" is cut into one text per type, and the 32-bit ARM size and alignment of each text.
// Pure host code; the texts come from the app, so nothing here trusts them: an unclosed quote or
// bracket takes the rest of the text, sizes are measured in 64-bit arithmetic and saturate, and
// aggregates nested deeper than kSignatureMaxNesting measure as having no members.
//
// These rules differ on purpose from NSValue's (runtime/foundation/value.h): an array that is a
// whole argument or result measures 4 (it travels as a pointer), a union is not padded, and a
// 64-bit value is aligned to 4.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

inline constexpr int kSignatureMaxNesting = 64;

// The type texts of a method type string, in order: qualifiers, then one type; the offset digits
// between types belong to no text.
std::vector<std::string> ns_signature_split_types(std::string_view text);
// The member texts of a structure or union text ({name=members} or (name=members)); none
// without "=".
std::vector<std::string> ns_signature_compound_members(std::string_view text);
// Size in bytes of a type text (saturating at 0xFFFFFFFF).
uint32_t ns_signature_type_size(std::string_view text);
// Alignment in bytes of a type text.
uint32_t ns_signature_type_alignment(std::string_view text);
// Whether a result of this type comes back through a hidden structure-result pointer: a
// structure or union of 5 bytes or more, as the guest's compiler returns them. Everything else
// comes back in r0 and r1.
bool ns_signature_returns_via_pointer(std::string_view text);
// Whether an argument of this type is an object (objects, blocks, objects with a class name).
bool ns_signature_is_object_type(std::string_view text);

}  // namespace vh
