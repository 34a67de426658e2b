// The object services' part of the Environment: the assertion
// handler, the notification center's one registration list and default center, and the app's
// uncaught-exception handler.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// One notification registration: six guest words.
struct NotificationObserver {
  GuestAddr observer = 0;  // observer, block token or CoreFoundation observer pointer; not retained
  GuestAddr selector = 0;  // 0 for block and CoreFoundation registrations
  GuestAddr block = 0;     // an owned heap copy, or 0
  GuestAddr name = 0;      // an owned copy of the name filter; 0 matches every name
  GuestAddr object = 0;    // the sender filter, not retained; 0 matches every sender
  GuestAddr callback = 0;  // the CoreFoundation callback; 0 for the center's own registrations
};

// The registration list in registration order, with a count of the entries of each (observer,
// selector, block): a post asks whether an entry of its snapshot is still registered once per
// delivery, so the question costs the same however many observers there are.
class NotificationRegistrations {
 public:
  const std::vector<NotificationObserver>& list() const { return list_; }
  bool empty() const { return list_.empty(); }
  void add(const NotificationObserver& o) {
    list_.push_back(o);
    counts_[key(o)]++;
  }
  // The whole list, leaving none registered.
  std::vector<NotificationObserver> take() {
    counts_.clear();
    return std::exchange(list_, {});
  }
  // Replaces the list.
  void reset(std::vector<NotificationObserver> list) {
    list_ = std::move(list);
    counts_.clear();
    for (const NotificationObserver& o : list_) counts_[key(o)]++;
  }
  // Whether an entry with o's observer, selector and block is registered.
  bool contains(const NotificationObserver& o) const { return counts_.contains(key(o)); }

 private:
  struct Key {
    GuestAddr observer, selector, block;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = (uint64_t(k.observer) << 32 | k.selector) * 0x9E3779B97F4A7C15ull;
      return size_t(h ^ (h >> 29) ^ (uint64_t(k.block) * 0xC2B2AE3D27D4EB4Full));
    }
  };
  static Key key(const NotificationObserver& o) { return {o.observer, o.selector, o.block}; }
  std::vector<NotificationObserver> list_;
  std::unordered_map<Key, uint32_t, KeyHash> counts_;
};

struct FoundationServicesState {
  GuestAddr assertion_handler = 0;  // made by the first +currentHandler, permanent
  NotificationRegistrations notification_observers;
  GuestAddr default_notification_center = 0;                 // made by the first +defaultCenter
  GuestAddr void_type_text = 0;  // "v" in the static data region: an empty signature's return type
  GuestAddr default_zone = 0;    // the one NSZone, 16 zero bytes of the static data region
  std::string zone_name = "DefaultMallocZone";  // what NSSetZoneName last gave it
};

FoundationServicesState& env_foundation_services(Environment& env);

}  // namespace vh
