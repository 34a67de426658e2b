/*
 * Implements the notification center and its notification objects for guest code, on top of one
 * registration list held in the Foundation services. Registering appends an entry that owns a copy
 * of its name filter and, for the block form, a copy of the block. Posting works on a snapshot of
 * the list, filters by object and name, and calls a C callback, a block or a selector depending on
 * what the entry carries. Removal goes through remove_matching, which gives back the references an
 * entry owns. Guest code can run in the middle of both posting and removal, so neither iterates
 * over the live list.
 */
#include "runtime/foundation/notification.h"

#include <functional>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/services.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NsNotificationState, nsnotification)

namespace {

// Returns a reference to the shared list, not a copy, so changes made by guest code during a call
// show up the next time it is read.
NotificationRegistrations& observers(Environment& env) {
  return env_foundation_services(env).notification_observers;
}

// Identical objects, else isEqual: sent to the first.
bool objects_equal(Environment& env, GuestAddr a, GuestAddr b) {
  // Covers two nils as well, and spares the message send when both sides are the same object.
  if (a == b) return true;
  if (!a || !b) return false;
  // BOOL fills only the low byte of the returned word, so the upper bits are masked off before the
  // test.
  return (objc_send_named(env, a, "isEqual:", {b}) & 0xFF) != 0;
}

// Returns the state by value, so a caller can go on using the three addresses after the object is
// freed. Nil, or an object without notification state, gives three zero fields, which the
// accessors then hand back as nil.
NsNotificationState notification_state_of(Environment& env, GuestAddr n) {
  NsNotificationState* s = n ? objc_host_object_get_nsnotification(objc_runtime(env), n) : nullptr;
  return s ? *s : NsNotificationState{};
}

// Takes the whole list out, keeps what does not match, releases what does, and puts back the
// kept entries followed by whatever guest code registered meanwhile.
void remove_matching(Environment& env, const std::function<bool(const NotificationObserver&)>& matches,
                     bool release_blocks) {
  // The predicate may send isEqual: and a release may run a guest dealloc, and either can register
  // observers. Looping over a vector owned by this function keeps the iteration valid while the
  // shared list changes.
  std::vector<NotificationObserver> taken = observers(env).take();
  std::vector<NotificationObserver> kept;
  for (const NotificationObserver& o : taken) {
    if (!matches(o)) {
      kept.push_back(o);
      continue;
    }
    // Each entry owns its name reference whatever kind of registration it is, so that is given
    // back for every removed entry. The block reference is given back only when the caller asks
    // for it.
    objc_release(env, o.name);
    if (release_blocks && o.block) objc_block_release(env, o.block);
  }
  // Read after the loop so that it includes late registrations. With A, B, C registered, removing
  // B while a release registers D leaves A, C, D.
  const std::vector<NotificationObserver>& now = observers(env).list();
  kept.insert(kept.end(), now.begin(), now.end());
  observers(env).reset(std::move(kept));
}

// Creates the center on the first call and caches it, so later calls return the same address.
// Posting passes that cached address to C callbacks as their center argument.
GuestAddr NSNotificationCenter_class_defaultCenter(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr c = env_foundation_services(env).default_notification_center) return c;
  GuestAddr c = objc_alloc_instance(env, self);
  objc_make_permanent(env, c);
  env_foundation_services(env).default_notification_center = c;
  return c;
}
void NSNotificationCenter_addObserver(Environment& env, GuestAddr, GuestAddr, GuestAddr observer, GuestAddr sel,
                                      GuestAddr name, GuestAddr object) {
  // The filter is a copy, so changing a mutable string after registration does not change what the
  // entry matches. A nil name is stored as 0, which posting treats as "any name". remove_matching
  // releases the copy.
  GuestAddr name_copy = name ? objc_send_named(env, name, "copy") : 0;
  // The fields are observer, selector, block, name, object and callback, in that order. Block and
  // callback stay 0 here, which is what makes posting fall through to the selector. No reference
  // is taken here on the observer or the object.
  observers(env).add({observer, sel, 0, name_copy, object, 0});
}
GuestAddr NSNotificationCenter_addObserverForName(Environment& env, GuestAddr, GuestAddr, GuestAddr name,
                                                  GuestAddr object, GuestAddr, GuestAddr block) {
  GuestAddr name_copy = name ? objc_send_named(env, name, "copy") : 0;
  // A block literal may still live in its caller's stack frame, so it has to be copied to outlive
  // this call. remove_matching drops the copy when the entry is removed.
  GuestAddr block_copy = objc_block_copy(env, block);
  // The token is a plain NSObject with no behaviour of its own. It is stored as the entry's
  // observer, so passing it to removeObserver: finds the entry by address.
  GuestAddr token = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "NSObject"), "alloc"), "init");
  observers(env).add({token, 0, block_copy, name_copy, object, 0});
  return objc_autorelease(env, token);
}
// Removes the observer's entries whatever their name or object filter.
void NSNotificationCenter_removeObserver(Environment& env, GuestAddr, GuestAddr, GuestAddr observer) {
  remove_matching(env, [&](const NotificationObserver& o) { return o.observer == observer; }, true);
}
void NSNotificationCenter_removeObserver_name_object(Environment& env, GuestAddr, GuestAddr, GuestAddr observer,
                                                     GuestAddr name, GuestAddr object) {
  // A nil name or object in the request acts as a wildcard. The comparison is with the entry's own
  // filter, so an entry registered for any name (name 0) stays when a specific name is given, and
  // goes only when the request's name is nil.
  remove_matching(
      env,
      [&](const NotificationObserver& o) {
        if (o.observer != observer) return false;
        if (object && o.object != object) return false;
        if (!name) return true;
        return o.name != 0 && objects_equal(env, o.name, name);
      },
      true);
}
void NSNotificationCenter_postNotification(Environment& env, GuestAddr, GuestAddr, GuestAddr notification) {
  ns_notification_center_post(env, notification);
}
// Wraps the three values in an autoreleased notification, so both posting styles share one
// delivery path.
void NSNotificationCenter_postNotificationName_object_userInfo(Environment& env, GuestAddr, GuestAddr, GuestAddr name,
                                                               GuestAddr object, GuestAddr info) {
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, name, object, info));
}
void NSNotificationCenter_postNotificationName_object(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr name,
                                                      GuestAddr object) {
  NSNotificationCenter_postNotificationName_object_userInfo(env, self, cmd, name, object, 0);
}

GuestAddr NSNotification_class_notificationWithName_object_userInfo(Environment& env, GuestAddr, GuestAddr,
                                                                    GuestAddr name, GuestAddr object, GuestAddr info) {
  return ns_notification_new_autoreleased(env, name, object, info);
}
GuestAddr NSNotification_class_notificationWithName_object(Environment& env, GuestAddr self, GuestAddr cmd,
                                                           GuestAddr name, GuestAddr object) {
  return NSNotification_class_notificationWithName_object_userInfo(env, self, cmd, name, object, 0);
}
GuestAddr NSNotification_name(Environment& env, GuestAddr self, GuestAddr) { return notification_state_of(env, self).name; }
GuestAddr NSNotification_object(Environment& env, GuestAddr self, GuestAddr) { return notification_state_of(env, self).object; }
GuestAddr NSNotification_userInfo(Environment& env, GuestAddr self, GuestAddr) {
  return notification_state_of(env, self).user_info;
}
// Keyed coding: the name, the object and the user info.
void NSNotification_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsNotificationState s = notification_state_of(env, self);
  // The three key strings must stay identical to those in NSNotification_initWithCoder, or
  // archived notifications would not read back.
  objc_send_named(env, coder, "encodeObject:forKey:", {s.name, ns_string_intern(env, "NS.name")});
  objc_send_named(env, coder, "encodeObject:forKey:", {s.object, ns_string_intern(env, "NS.object")});
  objc_send_named(env, coder, "encodeObject:forKey:", {s.user_info, ns_string_intern(env, "NS.userinfo")});
}
GuestAddr NSNotification_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr name = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.name")});
  GuestAddr object = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.object")});
  GuestAddr info = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.userinfo")});
  // The state must own its three objects because NSNotification_dealloc releases them. The decoded
  // values are therefore retained before they are stored.
  GuestAddr a = objc_retain(env, name), b = objc_retain(env, object), c = objc_retain(env, info);
  objc_host_object_insert_nsnotification(objc_runtime(env), self, NsNotificationState{a, b, c});
  return self;
}

// Balances the three retains made when the state was filled, by ns_notification_new_autoreleased
// or by initWithCoder:. The state is copied out first and the object itself is freed last.
void NSNotification_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  NsNotificationState s = notification_state_of(env, self);
  objc_release(env, s.name);
  objc_release(env, s.object);
  objc_release(env, s.user_info);
  objc_free_object(env, self);
}

constexpr HostMethod kCenterClassMethods[] = {
    {"defaultCenter", host_fn<&NSNotificationCenter_class_defaultCenter>},
};
constexpr HostMethod kCenterMethods[] = {
    {"addObserver:selector:name:object:", host_fn<&NSNotificationCenter_addObserver>},
    {"addObserverForName:object:queue:usingBlock:", host_fn<&NSNotificationCenter_addObserverForName>},
    {"removeObserver:", host_fn<&NSNotificationCenter_removeObserver>},
    {"removeObserver:name:object:", host_fn<&NSNotificationCenter_removeObserver_name_object>},
    {"postNotification:", host_fn<&NSNotificationCenter_postNotification>},
    {"postNotificationName:object:", host_fn<&NSNotificationCenter_postNotificationName_object>},
    {"postNotificationName:object:userInfo:", host_fn<&NSNotificationCenter_postNotificationName_object_userInfo>},
};
constexpr HostMethod kNotificationClassMethods[] = {
    {"notificationWithName:object:", host_fn<&NSNotification_class_notificationWithName_object>},
    {"notificationWithName:object:userInfo:", host_fn<&NSNotification_class_notificationWithName_object_userInfo>},
};
constexpr HostMethod kNotificationMethods[] = {
    {"name", host_fn<&NSNotification_name>},
    {"object", host_fn<&NSNotification_object>},
    {"userInfo", host_fn<&NSNotification_userInfo>},
    // Immutable: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&NSNotification_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSNotification_initWithCoder>},
    {"dealloc", host_fn<&NSNotification_dealloc>},
};
// Both classes sit directly under NSObject. These tables are what foundation_notification_classes
// hands out, so a new method has to be listed here to be reachable from guest code.
constexpr HostClassDescriptor kNotificationClasses[] = {
    {"NSNotificationCenter", kCenterClassMethods, kCenterMethods, "NSObject"},
    {"NSNotification", kNotificationClassMethods, kNotificationMethods, "NSObject"},
};

}  // namespace

GuestAddr ns_notification_new_autoreleased(Environment& env, GuestAddr name, GuestAddr object, GuestAddr user_info) {
  GuestAddr n = objc_alloc_instance(env, objc_class_by_name(env, "NSNotification"));
  // Retained on behalf of the new object; its dealloc gives these references back.
  GuestAddr a = objc_retain(env, name), b = objc_retain(env, object), c = objc_retain(env, user_info);
  objc_host_object_insert_nsnotification(objc_runtime(env), n, NsNotificationState{a, b, c});
  return objc_autorelease(env, n);
}

void ns_notification_center_post(Environment& env, GuestAddr notification) {
  NsNotificationState n = notification_state_of(env, notification);
  // Nothing registered means no snapshot to copy and no references to take.
  if (observers(env).empty()) return;
  // The snapshot holds a reference to each name filter, so a removal made by an earlier delivery
  // of this post cannot free a filter the name test still compares.
  std::vector<NotificationObserver> snapshot = observers(env).list();
  for (const NotificationObserver& o : snapshot) objc_retain(env, o.name);
  // Releasing in a destructor undoes the retains above on every way out of the scope, including a
  // C++ exception that unwinds out of a delivery.
  struct ReleaseNames {
    Environment& env;
    const std::vector<NotificationObserver>& list;
    ~ReleaseNames() {
      for (const NotificationObserver& o : list) objc_release(env, o.name);
    }
  } release_names{env, snapshot};
  for (const NotificationObserver& o : snapshot) {
    // The object filter compares addresses, while the name filter on the next line accepts equal
    // strings at different addresses. A filter of 0 matches everything.
    if (o.object && o.object != n.object) continue;
    if (o.name && !objects_equal(env, o.name, n.name)) continue;
    // An earlier delivery in this same post may have removed this entry, and a removed observer
    // must not be called. Entries added during the post are missing from the snapshot, so they
    // first hear the next one.
    if (!observers(env).contains(o)) continue;
    // C callbacks get the notification unpacked into center, observer, name, object and user info.
    // Blocks and selectors get the notification object itself.
    if (o.callback) {
      objc_call_guest(env, o.callback,
                      {env_foundation_services(env).default_notification_center, o.observer, n.name, n.object,
                       n.user_info});
    } else if (o.block) {
      // In the 32-bit block layout the isa, flags and reserved words take 12 bytes, so the invoke
      // pointer is at offset 12. The block is its own first argument, through which its code
      // reaches captured variables.
      GuestAddr invoke = env_cpu(env).memory().read_u32(o.block + 12);
      objc_call_guest(env, invoke, {o.block, notification});
    } else {
      objc_send_message(env, o.observer, o.selector, {notification});
    }
  }
}

// The callback test spares Objective-C registrations that use the same observer pointer. These
// entries carry a C callback rather than a block, hence the false.
void ns_notification_center_remove_cf_observer(Environment& env, GuestAddr observer) {
  remove_matching(env, [&](const NotificationObserver& o) { return o.observer == observer && o.callback != 0; },
                  false);
}

std::span<const HostClassDescriptor> foundation_notification_classes() { return kNotificationClasses; }

}  // namespace vh
