#include "runtime/uikit/device_family.h"

#include <charconv>
#include <optional>

#include "common/plist.h"

namespace vh {

namespace {

std::optional<int64_t> family_number(const PlistValue& v) {
  if (const PlistInteger* i = v.as_integer()) return i->as_signed();
  if (const std::string* s = v.as_string()) {
    std::string_view t = *s;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) return n;
  }
  return std::nullopt;
}

}  // namespace

bool ui_info_plist_device_family(const PlistValue& info_plist) {
  const PlistDict* dict = info_plist.as_dict();
  const PlistValue* entry = dict ? dict->find("UIDeviceFamily") : nullptr;
  if (!entry) return false;
  bool has1 = false, has2 = false;
  auto note = [&](const PlistValue& v) {
    if (auto n = family_number(v)) {
      has1 |= *n == 1;
      has2 |= *n == 2;
    }
  };
  if (const PlistArray* a = entry->as_array()) {
    for (const PlistValue& v : *a) note(v);
  } else {
    note(*entry);
  }
  return has2 && !has1;
}

}  // namespace vh
