// The host functions of the Security module's parts, gathered into one name table by security.cpp.
#pragma once
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

int32_t sec_item_add(Environment& env, GuestAddr attributes, GuestAddr result);
int32_t sec_item_copy_matching(Environment& env, GuestAddr query, GuestAddr result);
int32_t sec_item_update(Environment& env, GuestAddr query, GuestAddr attributes);
int32_t sec_item_delete(Environment& env, GuestAddr query);

GuestAddr ut_type_copy_preferred_tag(Environment& env, GuestAddr uti, GuestAddr tag_class);
GuestAddr ut_type_create_preferred_identifier(Environment& env, GuestAddr tag_class, GuestAddr tag, GuestAddr);
GuestAddr ut_type_create_all_identifiers(Environment& env, GuestAddr tag_class, GuestAddr tag, GuestAddr conforming);
bool ut_type_conforms_to(Environment& env, GuestAddr uti, GuestAddr conforms_to_uti);
bool ut_type_equal(Environment& env, GuestAddr a, GuestAddr b);
GuestAddr ut_type_copy_description(Environment& env, GuestAddr uti);
GuestAddr ut_type_copy_declaration(Environment& env, GuestAddr uti);
GuestAddr ut_type_copy_declaring_bundle_url(Environment& env, GuestAddr uti);
int32_t sec_random_copy_bytes(Environment& env, GuestAddr rnd, uint32_t count, GuestAddr bytes);

// "dyn.a" and the five-bit letters of "?0=" + D + ":1=" + tag (D 7 for MIME types, else 1).
std::string ut_dynamic_identifier(bool mime, std::string_view lowered_tag);

}  // namespace vh
