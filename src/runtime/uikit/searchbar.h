// UISearchBar: a bar wrapping one text field and turning its delegate messages into the
// search-bar delegate's.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The bar's delegate's answer (words after the bar) when the bar has a record and its delegate
// implements the selector; `fallback` otherwise.
bool ui_search_bar_ask_delegate(Environment& env, GuestAddr bar, std::string_view selector,
                                std::span<const uint32_t> words, bool fallback);

std::span<const HostClassDescriptor> uikit_searchbar_classes();
std::span<const HostCategoryDescriptor> uikit_searchbar_categories();

}  // namespace vh
