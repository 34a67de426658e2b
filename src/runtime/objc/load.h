// Loading the app's Objective-C metadata: selector references, protocols, classes and
// categories from the executable's __DATA sections (32-bit Objective-C 2 layout), and the
// +load methods of the classes and categories it lists as non-lazy.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Once, while the Environment is built (after binding): registers every app class, merges
// every category, canonicalises selectors and protocols, and empties the method cache.
void objc_load_image_metadata(Environment& env);
// Once at process start: +load of the non-lazy classes (superclasses first), then of the
// non-lazy categories.
void objc_call_load_methods(Environment& env);

// The names of the selectors the app's code sends (its selector references, canonical once the
// metadata is loaded) that no registered class answers, as an instance or a class method: the
// app's classes and categories and every host class and category. Sorted, each once.
std::vector<std::string> objc_unanswered_selectors(Environment& env);

// The (slot address, word) pairs of the first section of that name in __DATA or __OBJC.
std::vector<std::pair<GuestAddr, uint32_t>> objc_section_words(Environment& env, const char* sectname);

}  // namespace vh
