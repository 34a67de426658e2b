/*
 * Supplies host implementations of NSObject and NSProxy methods and groups them in per-class
 * selector tables that one exported function hands out. Most bodies are thin: they turn key
 * strings into UTF-8 where needed and pass the work to the run loop, thread, key-value coding or
 * key-value observing code. The exception is the cross-thread perform, which may be entered
 * several times for one guest call and keeps its progress in the run loop state's wait map. Two
 * longer selectors are re-sent to the receiver as their shorter forms.
 */
#include "runtime/foundation/root_categories.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"
#include "runtime/foundation/kvc.h"
#include "runtime/foundation/kvo.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/thread.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/runtime_api.h"

namespace vh {

namespace {

// The first word of a guest object is its class pointer, so this is a plain memory read; obj must
// be a real object, not 0.
GuestAddr isa_of(Environment& env, GuestAddr obj) { return env_cpu(env).memory().read_u32(obj); }

// ---- descriptions and protocols ----

GuestAddr class_description(Environment& env, GuestAddr self, GuestAddr) {
  // For a class method self is the class itself, so its name is looked up directly, without
  // reading an isa.
  return ns_string_new_autoreleased(env, objc_class_name(objc_runtime(env), self));
}
GuestAddr object_description(Environment& env, GuestAddr self, GuestAddr) {
  // Builds "<ClassName: address>", where the name comes from the object's isa and the address is
  // that of the object.
  return ns_string_new_autoreleased(
      env, "<" + std::string(objc_class_name(objc_runtime(env), isa_of(env, self))) + ": " + hex_text(self) + ">");
}
bool class_conformsToProtocol(Environment& env, GuestAddr self, GuestAddr, GuestAddr protocol) {
  return objc_class_conforms_to_protocol(env, self, protocol);
}
bool object_conformsToProtocol(Environment& env, GuestAddr self, GuestAddr, GuestAddr protocol) {
  return objc_class_conforms_to_protocol(env, isa_of(env, self), protocol);
}

// ---- the performSelector family ----

void NSObject_class_cancelPreviousPerformRequestsWithTarget(Environment& env, GuestAddr, GuestAddr, GuestAddr target) {
  // Without a selector and argument pair the target alone decides which of its queued performs are
  // dropped.
  ns_cancel_delayed_performs(env, target, std::nullopt);
}
void NSObject_class_cancelPreviousPerformRequests_selector_object(Environment& env, GuestAddr, GuestAddr,
                                                                  GuestAddr target, GuestAddr sel, GuestAddr arg) {
  // With the pair given, selector and argument must both match, and the argument is compared by
  // address, not by isEqual:.
  ns_cancel_delayed_performs(env, target, std::make_pair(sel, arg));
}
void NSObject_performSelector_withObject_afterDelay(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel,
                                                    GuestAddr arg, double delay) {
  // The request is queued for the calling thread, so it is sent when that thread next runs its run
  // loop after the delay.
  ns_schedule_perform_after_delay(env, self, sel, arg, delay);
}
void NSObject_performSelectorOnMainThread(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel, GuestAddr arg,
                                          bool wait) {
  if (wait)
    objc_send_message(env, self, sel, {arg});
  else
    ns_schedule_perform_on_main_thread(env, self, sel, arg, 0);
}
// The id of the live guest thread whose NSThread object is `thread` (0 and the main thread's
// object name thread 0), or none.
std::optional<uint32_t> perform_target_thread(Environment& env, GuestAddr thread) {
  if (thread == 0 || thread == ns_thread_main_object(env)) return 0u;
  // Finished threads are passed over even while their record is still in the list, so a perform is
  // not queued for a thread that can no longer run it.
  for (const GuestThread& t : env.threads)
    if (t.thread_object == thread && !t.finished) return t.id;
  return std::nullopt;
}

// Safe to run again: a secondary thread that waits has the whole call repeated, and the repeat
// finds its own queued request in the wait map instead of queuing a second one.
void NSObject_performSelector_onThread(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel, GuestAddr thread,
                                       GuestAddr arg, bool wait) {
  // The lookup is made afresh on every repeat of the call, so a target that ended in the meantime
  // is noticed here.
  auto target = perform_target_thread(env, thread);
  if (!target)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSObject performSelector:onThread:withObject:waitUntilDone:]: target thread exited "
                         "while waiting for the perform");
  const uint32_t caller = sched_current_thread_id(env);
  // A thread that waited for its own run loop would block the very thread that has to send the
  // message, so the message is sent directly instead.
  if (*target == caller && wait) {
    objc_send_message(env, self, sel, {arg});
    return;
  }
  auto& waits = ns_run_loop_state(env).perform_waits;
  // Caller, receiver and selector identify a waiting call across its repeats; the argument is not
  // part of the key.
  const auto key = std::make_tuple(caller, self, sel);
  uint64_t sequence;
  if (auto it = waits.find(key); it != waits.end()) {
    if (!wait) return;
    // This is a repeat: the request queued by the first attempt is still the one to wait for.
    sequence = it->second;
  } else {
    // The returned sequence number is unique to this request and is what completion is tested by.
    sequence = ns_schedule_perform_on_thread(env, *target, self, sel, arg, 0);
    if (!wait) return;
    // Recorded before blocking, because the repeat starts from the top and has no other memory of
    // the request.
    ns_run_loop_state(env).perform_waits[key] = sequence;
  }
  // False means the request is not finished yet; the map entry must then stay for the repeat. The
  // lambda copies the sequence, since it can be called after this frame is gone.
  if (!sched_block_until(env, "performSelector:onThread:waitUntilDone:",
                         [sequence](Environment& e) { return ns_perform_done(e, sequence); }))
    return;
  // Removed once the request is done, so that a later call with the same receiver and selector
  // queues a new request.
  ns_run_loop_state(env).perform_waits.erase(key);
}
void NSObject_performSelectorInBackground(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel, GuestAddr arg) {
  ns_thread_detach_selector(env, self, sel, arg);
}

// ---- key-value entry points ----

void NSObject_didChangeValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  // The key is passed twice: as UTF-8 text and as the guest's own string object.
  ns_kvo_notify_observer(env, self, ns_string_to_utf8(env, key), key, false);
}
void NSObject_addObserver(Environment& env, GuestAddr self, GuestAddr, GuestAddr observer, GuestAddr key_path,
                          uint32_t options, GuestAddr context) {
  ns_kvo_add_observer(env, self, observer, key_path, options, context);
}
void NSObject_removeObserver_forKeyPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr observer,
                                        GuestAddr key_path) {
  ns_kvo_remove_observer(env, self, observer, key_path);
}
GuestAddr NSObject_valueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return ns_kvc_value_for_key(env, self, ns_string_to_utf8(env, key));
}
void NSObject_setValue_forKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  ns_kvc_set_value_for_key(env, self, value, key);
}

// Selector names paired with adapters that unpack guest arguments into the typed parameters; the
// order of the entries carries no meaning here.
constexpr HostMethod kObjectClassMethods[] = {
    {"description", host_fn<&class_description>},
    {"conformsToProtocol:", host_fn<&class_conformsToProtocol>},
    {"cancelPreviousPerformRequestsWithTarget:", host_fn<&NSObject_class_cancelPreviousPerformRequestsWithTarget>},
    {"cancelPreviousPerformRequestsWithTarget:selector:object:",
     host_fn<&NSObject_class_cancelPreviousPerformRequests_selector_object>},
};
// ---- sends that drop an argument and continue in the guest ----

// The object and the wait flag stay in the stack words the caller put them in, where the
// four-argument form reads them too.
void NSObject_performSelector_onThread_modes(Environment& env, GuestAddr self, GuestAddr, GuestAddr selector,
                                             GuestAddr thread, GuestAddr, uint32_t, GuestAddr) {
  const uint32_t words[] = {selector, thread};
  // A message is sent, rather than the host function called, so the receiver's own implementation
  // of the shorter method is the one that answers. The modes argument is dropped.
  thread_tail_send_message(env, self, objc_intern_selector(env, "performSelector:onThread:withObject:waitUntilDone:"),
                           words);
}
void NSObject_removeObserver_forKeyPath_context(Environment& env, GuestAddr self, GuestAddr, GuestAddr observer,
                                                GuestAddr path, GuestAddr) {
  // The context is dropped, so the registration is found by observer and key path alone.
  const uint32_t words[] = {observer, path};
  thread_tail_send_message(env, self, objc_intern_selector(env, "removeObserver:forKeyPath:"), words);
}

// Several selectors share a function: both descriptions give the same text, and the main-thread
// form with modes uses the function without them, whose parameters end at the wait flag, so the
// modes are not read.
constexpr HostMethod kObjectInstanceMethods[] = {
    {"description", host_fn<&object_description>},
    {"debugDescription", host_fn<&object_description>},
    {"conformsToProtocol:", host_fn<&object_conformsToProtocol>},
    {"performSelector:withObject:afterDelay:", host_fn<&NSObject_performSelector_withObject_afterDelay>},
    {"performSelector:onThread:withObject:waitUntilDone:", host_fn<&NSObject_performSelector_onThread>},
    {"performSelector:onThread:withObject:waitUntilDone:modes:", host_fn<&NSObject_performSelector_onThread_modes>},
    {"performSelectorOnMainThread:withObject:waitUntilDone:", host_fn<&NSObject_performSelectorOnMainThread>},
    {"performSelectorOnMainThread:withObject:waitUntilDone:modes:", host_fn<&NSObject_performSelectorOnMainThread>},
    {"performSelectorInBackground:withObject:", host_fn<&NSObject_performSelectorInBackground>},
    {"didChangeValueForKey:", host_fn<&NSObject_didChangeValueForKey>},
    {"addObserver:forKeyPath:options:context:", host_fn<&NSObject_addObserver>},
    {"removeObserver:forKeyPath:", host_fn<&NSObject_removeObserver_forKeyPath>},
    {"removeObserver:forKeyPath:context:", host_fn<&NSObject_removeObserver_forKeyPath_context>},
    {"valueForKey:", host_fn<&NSObject_valueForKey>},
    {"setValue:forKey:", host_fn<&NSObject_setValue_forKey>},
};
// NSProxy reuses the NSObject functions, which need nothing of the receiver but its class.
constexpr HostMethod kProxyClassMethods[] = {
    {"description", host_fn<&class_description>},
    {"conformsToProtocol:", host_fn<&class_conformsToProtocol>},
};
constexpr HostMethod kProxyInstanceMethods[] = {
    {"description", host_fn<&object_description>},
    {"debugDescription", host_fn<&object_description>},
};

constexpr HostCategoryDescriptor kRootCategoriesCategories[] = {
    {"NSObject", kObjectClassMethods, kObjectInstanceMethods},
    {"NSProxy", kProxyClassMethods, kProxyInstanceMethods},
};

}  // namespace

// The span points into constant tables with static storage, so it stays valid for the whole run.
std::span<const HostCategoryDescriptor> foundation_root_class_categories() { return kRootCategoriesCategories; }

}  // namespace vh
