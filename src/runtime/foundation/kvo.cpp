// Key-value observing: the registrations and the delivery of change notifications.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/kvo.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "cpu/cpu.h"

namespace vh {

// Keeps a list of observer registrations in the environment and sends
// observeValueForKeyPath:ofObject:change:context: to those that match a changed key. A change
// enters through didChangeValueForKey:, ns_kvo_notify_observer or ns_kvo_notify_change and goes to
// notify, which calls deliver for the key and then for the keys that depend on it. Registrations
// don't retain either object. Instead, a hook on object destruction removes those of a freed
// object, even in the middle of a delivery.
KvoState& ns_kvo_state(Environment& env) { return env_state<KvoState>(env); }

namespace {

// involved counts how many registration ends name an address. An object that observes itself
// counts twice for one registration, so erase_where calls this once for each end.
void forget(KvoState& s, GuestAddr obj) {
  auto it = s.involved.find(obj);
  if (it != s.involved.end() && --it->second == 0) s.involved.erase(it);
}

void erase_where(KvoState& s, const auto& doomed, bool by_free) {
  // A stable partition keeps the remaining observers in the order they registered, which is the
  // order of delivery. It also leaves the doomed entries intact behind end, so the loop can still
  // read their addresses and ids.
  auto end = std::stable_partition(s.observers.begin(), s.observers.end(),
                                   [&](const KvoObserver& o) { return !doomed(o); });
  for (auto it = end; it != s.observers.end(); ++it) {
    forget(s, it->object);
    forget(s, it->observer);
    // deliver works on a copy of the list, so erasing an entry here doesn't stop a message already
    // on its way. The id tells it to skip an observer or object that no longer exists.
    if (by_free && s.delivering) s.dropped_while_delivering.push_back(it->id);
  }
  s.observers.erase(end, s.observers.end());
}

// A freed object observes and is observed no more: a later object at its address starts clean.
void drop_freed(Environment& env, GuestAddr obj) {
  KvoState* s = env_state_if<KvoState>(env);
  // This runs for freed objects in general, so one lookup dismisses those that take no part in
  // observing, without a scan of the whole list.
  if (!s || !s->involved.contains(obj)) return;
  erase_where(*s, [obj](const KvoObserver& o) { return o.object == obj || o.observer == obj; }, true);
}

// Deliveries nest when an observer changes another observed key. The list of dropped ids is
// cleared only when the outermost one ends, since the outer ones still check it. The destructor
// also runs when an observer throws.
struct DeliveryMark {
  KvoState& s;
  explicit DeliveryMark(KvoState& state) : s(state) { s.delivering++; }
  ~DeliveryMark() {
    if (--s.delivering == 0) s.dropped_while_delivering.clear();
  }
};

// ---- the entry points ----

void NSObject_didChangeValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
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
void NSObject_removeObserver_forKeyPath_context(Environment& env, GuestAddr self, GuestAddr, GuestAddr observer,
                                                GuestAddr path, GuestAddr) {
  const uint32_t words[] = {observer, path};
  // The shorter method is reached by a message, not a direct call, so a class that overrides
  // removeObserver:forKeyPath: has its version run.
  thread_tail_send_message(env, self, objc_intern_selector(env, "removeObserver:forKeyPath:"), words);
}

constexpr HostMethod kObjectMethods[] = {
    {"didChangeValueForKey:", host_fn<&NSObject_didChangeValueForKey>},
    {"addObserver:forKeyPath:options:context:", host_fn<&NSObject_addObserver>},
    {"removeObserver:forKeyPath:", host_fn<&NSObject_removeObserver_forKeyPath>},
    {"removeObserver:forKeyPath:context:", host_fn<&NSObject_removeObserver_forKeyPath_context>},
};
constexpr HostCategoryDescriptor kKvoCategories[] = {
    {"NSObject", {}, kObjectMethods},
};

}  // namespace

void ns_kvo_add_observer(Environment& env, GuestAddr obj, GuestAddr observer, GuestAddr key_path, uint32_t options,
                         GuestAddr context) {
  std::string text = ns_string_to_utf8(env, key_path);
  KvoState& s = ns_kvo_state(env);
  if (!s.free_observer_added) {
    objc_add_free_observer(env, &drop_freed);
    s.free_observer_added = true;
  }
  // Each registration gets its own id, because the addresses can't identify it: the same pair may
  // register twice, and a freed address may be used again.
  s.observers.push_back({text, obj, observer, options, context, s.next_id++});
  s.involved[obj]++;
  s.involved[observer]++;
  // Bit 4 is NSKeyValueObservingOptionInitial: a notice goes out before this call returns. The
  // final true includes the current value even if the observer didn't ask for new values.
  if (options & 4) {
    GuestAddr reported = objc_autorelease(env, ns_string_from_utf8(env, text));
    ns_kvo_notify_observer(env, obj, text, reported, true);
  }
}

void ns_kvo_remove_observer(Environment& env, GuestAddr obj, GuestAddr observer, GuestAddr key_path) {
  std::string text = ns_string_to_utf8(env, key_path);
  erase_where(ns_kvo_state(env),
              [&](const KvoObserver& o) { return o.object == obj && o.observer == observer && o.key_path == text; },
              false);
}

namespace {

// The dependent keys whose triggers include the key, along the object's class chain.
std::vector<std::string> dependents_of(Environment& env, GuestAddr obj, std::string_view key) {
  std::vector<std::string> out;
  KvoDependentKeys* deps = env_state_if<KvoDependentKeys>(env);
  if (!deps || deps->by_class.empty()) return out;
  ObjcRuntime& rt = objc_runtime(env);
  // The walk starts at the object's class, held in its first word, and climbs to the root, so
  // dependencies declared on a superclass count too. If fullName lists firstName as a trigger, a
  // change of firstName yields fullName, once even if several classes declare it.
  for (GuestAddr cls = env_memory(env).read_u32(obj); cls;) {
    if (auto it = deps->by_class.find(cls); it != deps->by_class.end())
      for (const auto& [dependent, triggers] : it->second)
        if (std::find(triggers.begin(), triggers.end(), key) != triggers.end() &&
            std::find(out.begin(), out.end(), dependent) == out.end())
          out.push_back(dependent);
    ClassRecord* r = rt.record(cls);
    cls = r ? r->superclass : 0;
  }
  return out;
}

// The default for change stands on this declaration alone, as C++ doesn't allow the definition to
// repeat it.
void notify(Environment& env, GuestAddr obj, std::string_view key, GuestAddr key_path_object, bool force_new,
            int depth, const KvoChange& change = {});

}  // namespace

// The reverse of dependents_of: from a dependent key to its triggers. Those of the class itself
// come before its superclasses', and repeats are kept.
std::vector<std::string> ns_kvo_trigger_keys(Environment& env, GuestAddr cls, std::string_view dependent) {
  std::vector<std::string> out;
  KvoDependentKeys* deps = env_state_if<KvoDependentKeys>(env);
  if (!deps) return out;
  ObjcRuntime& rt = objc_runtime(env);
  for (GuestAddr c = cls; c;) {
    if (auto it = deps->by_class.find(c); it != deps->by_class.end())
      for (const auto& [d, triggers] : it->second)
        if (d == dependent) out.insert(out.end(), triggers.begin(), triggers.end());
    ClassRecord* r = rt.record(c);
    c = r ? r->superclass : 0;
  }
  return out;
}

void ns_kvo_notify_observer(Environment& env, GuestAddr obj, std::string_view key, GuestAddr key_path_object,
                            bool force_new) {
  notify(env, obj, key, key_path_object, force_new, 0);
}

void ns_kvo_notify_change(Environment& env, GuestAddr obj, GuestAddr key, const KvoChange& change) {
  notify(env, obj, ns_string_to_utf8(env, key), key, false, 0, change);
}

namespace {

void deliver(Environment& env, GuestAddr obj, std::string_view key, GuestAddr key_path_object, bool force_new,
             const KvoChange& change);

// A change of the key, then of the keys that depend on it (a few levels deep: dependencies that
// lead back to themselves end there); a dependent key hears of a setting.
void notify(Environment& env, GuestAddr obj, std::string_view key, GuestAddr key_path_object, bool force_new,
            int depth, const KvoChange& change) {
  deliver(env, obj, key, key_path_object, force_new, change);
  // Depth 8 is still delivered but goes no deeper, so a chain reaches at most nine levels,
  // counting the changed key as the first.
  if (depth >= 8) return;
  for (const std::string& dependent : dependents_of(env, obj, key))
    if (dependent != key)
      notify(env, obj, dependent, objc_autorelease(env, ns_string_from_utf8(env, dependent)), false, depth + 1);
}

// The objects an insertion or replacement put at the changed indexes, read afresh.
GuestAddr objects_at_indexes(Environment& env, GuestAddr obj, GuestAddr key, GuestAddr indexes) {
  // For an insertion at index 2 this gives an array holding just the object now at 2. It relies on
  // the change having been made already, as the indexes refer to the new contents.
  GuestAddr value = objc_send_named(env, obj, "valueForKey:", {key});
  return value ? objc_send_named(env, value, "objectsAtIndexes:", {indexes}) : 0;
}

void deliver(Environment& env, GuestAddr obj, std::string_view key, GuestAddr key_path_object, bool force_new,
             const KvoChange& change) {
  KvoState& s = ns_kvo_state(env);
  // Observers may add or remove registrations while they are being told, which would invalidate a
  // loop over s.observers itself, so the matches are copied first.
  std::vector<KvoObserver> matches;
  for (const KvoObserver& o : s.observers)
    if (o.object == obj && o.key_path == key) matches.push_back(o);
  if (matches.empty()) return;
  DeliveryMark mark(s);
  // Only ids added after this point matter: earlier drops had left the list before matches was
  // taken. The position stays valid because the list only grows until the outermost delivery ends.
  size_t dropped_before = s.dropped_while_delivering.size();
  GuestAddr kind_key = ns_string_intern(env, "kind");
  GuestAddr new_key = ns_string_intern(env, "new");
  GuestAddr observe = objc_intern_selector(env, "observeValueForKeyPath:ofObject:change:context:");
  GuestAddr value_for_key = objc_intern_selector(env, "valueForKey:");
  for (const KvoObserver& m : matches) {
    // A registration dropped because its observer or object was freed by an earlier delivery.
    auto& dropped = s.dropped_while_delivering;
    if (std::find(dropped.begin() + long(dropped_before), dropped.end(), m.id) != dropped.end()) continue;
    std::vector<NsPair> pairs = {{kind_key, ns_number_new_autoreleased(env, NumberValue::of_int(change.kind))}};
    if (change.indexes) pairs.emplace_back(ns_string_intern(env, "indexes"), change.indexes);
    if (change.kind != 1) {
      // A removal reports no new objects; an insertion or replacement those that came.
      GuestAddr came = change.new_objects;
      // The read is skipped when the caller supplied the objects, for a removal (3), and for an
      // observer that didn't ask for new values (bit 1).
      if (!came && change.indexes && change.kind != 3 && (m.options & 1))
        came = objects_at_indexes(env, obj, key_path_object, change.indexes);
      if (came && (m.options & 1)) pairs.emplace_back(new_key, came);
    } else if (force_new || (m.options & 1))
      // Through the message, so a class with its own valueForKey: (NSUserDefaults) answers.
      if (GuestAddr v = objc_send_message(env, obj, value_for_key, {key_path_object}).first)
        pairs.emplace_back(new_key, v);
    // The dictionary is built for each observer because its contents depend on that observer's
    // options. From here to the end of the loop body the name change means this dictionary, not
    // the parameter.
    GuestAddr change = objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
    objc_send_message(env, m.observer, observe, {key_path_object, obj, change, m.context});
  }
}

}  // namespace

std::span<const HostCategoryDescriptor> foundation_kvo_categories() { return kKvoCategories; }

}  // namespace vh
