// The XPath part of the Environment: every context made by xmlXPathNewContext, by its guest
// address, with the namespace prefixes registered on it (prefix to URI).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "cpu/guest_addr.h"

namespace vh {

struct XPathContextRegistry {
  std::unordered_map<GuestAddr, std::map<std::string, std::string, std::less<>>> contexts;
};

}  // namespace vh
