// The rest of NSObject's documented members that Foundation answers: the class-version and
// archiving hooks, the defaults of method resolution and forwarding, key-value validation and the
// observing defaults (an unhandled change notice, the indexed and set-mutation change notices,
// the observation-info word).
#include <string>
#include <unordered_map>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/descriptions.h"
#include "runtime/foundation/kvo.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/weak.h"

namespace vh {

namespace {

// Each class's version (+setVersion:), 0 until set.
struct ObjectMembersState {
  std::unordered_map<GuestAddr, int32_t> versions;
};

std::string capitalised(std::string key) {
  if (!key.empty() && key[0] >= 'a' && key[0] <= 'z') key[0] = char(key[0] - 'a' + 'A');
  return key;
}

// ---- class versions and archiving hooks ----

void NSObject_class_setVersion(Environment& env, GuestAddr self, GuestAddr, int32_t version) {
  env_state<ObjectMembersState>(env).versions[self] = version;
}
int32_t NSObject_class_version(Environment& env, GuestAddr self, GuestAddr) {
  const auto& versions = env_state<ObjectMembersState>(env).versions;
  auto it = versions.find(self);
  return it == versions.end() ? 0 : it->second;
}
// A class object stands in for a mutable copy of itself, as it does for a copy.
GuestAddr NSObject_class_mutableCopyWithZone(Environment&, GuestAddr self, GuestAddr, GuestAddr) { return self; }
// No class to fall back on when an archive names one that is missing: an empty list.
GuestAddr NSObject_class_classFallbacksForKeyedArchiver(Environment&, GuestAddr, GuestAddr) { return 0; }
GuestAddr NSObject_class_classForKeyedUnarchiver(Environment&, GuestAddr self, GuestAddr) { return self; }
GuestAddr NSObject_classForCoder(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_named(env, self, "class");
}
GuestAddr NSObject_classForKeyedArchiver(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_named(env, self, "classForCoder");
}
// An object stands for itself in an archive and after decoding unless a subclass says otherwise.
GuestAddr NSObject_replacementObjectForCoder(Environment&, GuestAddr self, GuestAddr, GuestAddr) { return self; }
GuestAddr NSObject_replacementObjectForKeyedArchiver(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  return objc_send_named(env, self, "replacementObjectForCoder:", {coder});
}
GuestAddr NSObject_awakeAfterUsingCoder(Environment&, GuestAddr self, GuestAddr, GuestAddr) { return self; }

// ---- resolution and forwarding defaults ----

// NSObject adds no method on demand: a subclass that does answers YES itself.
bool NSObject_class_resolveMethod(Environment&, GuestAddr, GuestAddr, GuestAddr) { return false; }

// ---- key-value coding and observing defaults ----

bool NSObject_class_accessInstanceVariablesDirectly(Environment&, GuestAddr, GuestAddr) { return true; }
bool NSObject_class_automaticallyNotifiesObserversForKey(Environment&, GuestAddr, GuestAddr, GuestAddr) {
  return true;
}
// The class's keyPathsForValuesAffecting<Key> when it has one, else an empty set.
// With the keys +setKeys:triggerChangeNotificationsForDependentKey: registered added.
GuestAddr NSObject_class_keyPathsForValuesAffectingValueForKey(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr key) {
  const std::string text = ns_string_to_utf8(env, key);
  const std::string sel = "keyPathsForValuesAffecting" + capitalised(text);
  GuestAddr own = objc_responds_to_selector_named(env, self, sel) ? objc_send_named(env, self, sel)
                                                                  : objc_send_class_message(env, "NSSet", "set", {}).first;
  std::vector<std::string> triggers = ns_kvo_trigger_keys(env, self, text);
  if (triggers.empty()) return own;
  std::vector<GuestAddr> members = own ? ns_set_to_vec(env, own) : std::vector<GuestAddr>{};
  for (GuestAddr k : ns_autoreleased_strings(env, triggers)) members.push_back(k);
  return ns_set_autoreleased_of(env, members);
}
// Old-style dependent keys: kept for the class (and its subclasses), replacing the class's earlier
// triggers of the same dependent key.
void NSObject_class_setKeysTriggerChangeNotifications(Environment& env, GuestAddr self, GuestAddr, GuestAddr keys,
                                                      GuestAddr dependent) {
  std::vector<std::string> triggers;
  for (GuestAddr k : ns_array_to_vec(env, keys)) triggers.push_back(ns_string_to_utf8(env, k));
  const std::string name = ns_string_to_utf8(env, dependent);
  auto& list = env_state<KvoDependentKeys>(env).by_class[self];
  for (auto& [d, t] : list)
    if (d == name) {
      t = std::move(triggers);
      return;
    }
  list.emplace_back(name, std::move(triggers));
}
// The value is valid unless the object's validate<Key>:error: says otherwise.
bool NSObject_validateValue_forKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value_io, GuestAddr key,
                                   GuestAddr error_out) {
  const std::string sel = "validate" + capitalised(ns_string_to_utf8(env, key)) + ":error:";
  if (!objc_responds_to_selector_named(env, self, sel)) return true;
  return (objc_send_named(env, self, sel, {value_io, error_out}) & 0xFF) != 0;
}
// The last key's validation, sent to the object the path before it leads to.
bool NSObject_validateValue_forKeyPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr value_io,
                                       GuestAddr path, GuestAddr error_out) {
  const std::string text = ns_string_to_utf8(env, path);
  const size_t dot = text.rfind('.');
  GuestAddr target = self;
  std::string key = text;
  if (dot != std::string::npos) {
    target = objc_send_named(env, self, "valueForKeyPath:", {ns_string_new_autoreleased(env, text.substr(0, dot))});
    key = text.substr(dot + 1);
  }
  if (!target) return true;
  return (objc_send_named(env, target, "validateValue:forKey:error:",
                          {value_io, ns_string_new_autoreleased(env, key), error_out}) &
          0xFF) != 0;
}
// An observer that registered but does not answer the change notice.
void NSObject_observeValueForKeyPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr, GuestAddr,
                                     GuestAddr) {
  GuestAddr text = objc_send_named(env, self, "description");
  objc_raise_exception(env, "NSInternalInconsistencyException",
                       ns_string_to_utf8(env, text) +
                           ": An -observeValueForKeyPath:ofObject:change:context: message was received but not "
                           "handled.");
}
// The indexed and set-mutation notices: the will forms tell no one (as willChangeValueForKey:);
// the did forms tell the key's observers the kind of the change, an indexed change's indexes and
// a set change's objects that came. A set mutation's kind: a union inserts, a minus or an
// intersection removes, a setting replaces.
void NSObject_willChange_valuesAtIndexes(Environment&, GuestAddr, GuestAddr, uint32_t, GuestAddr, GuestAddr) {}
void NSObject_didChange_valuesAtIndexes(Environment& env, GuestAddr self, GuestAddr, uint32_t kind, GuestAddr indexes,
                                        GuestAddr key) {
  ns_kvo_notify_change(env, self, key, {kind, indexes, 0});
}
void NSObject_willChangeValueForKey_withSetMutation(Environment&, GuestAddr, GuestAddr, GuestAddr, uint32_t,
                                                    GuestAddr) {}
void NSObject_didChangeValueForKey_withSetMutation(Environment& env, GuestAddr self, GuestAddr, GuestAddr key,
                                                   uint32_t mutation, GuestAddr objects) {
  constexpr uint32_t kUnion = 1, kSet = 4;
  const uint32_t kind = mutation == kUnion ? 2 : mutation == kSet ? 4 : 3;
  ns_kvo_notify_change(env, self, key, {kind, 0, kind == 3 ? 0 : objects});
}
// The observation-info word an app may keep with an object: held beside its associations, so it
// goes when the object does.
uint32_t observation_key(Environment& env) { return objc_intern_selector(env, "observationInfo"); }
GuestAddr NSObject_observationInfo(Environment& env, GuestAddr self, GuestAddr) {
  auto* inner = objc_weak_tables(env).associations.find(self);
  if (!inner) return 0;
  auto it = inner->find(observation_key(env));
  return it == inner->end() ? 0 : it->second.value;
}
void NSObject_setObservationInfo(Environment& env, GuestAddr self, GuestAddr, GuestAddr info) {
  WeakTables& t = objc_weak_tables(env);
  const uint32_t key = observation_key(env);
  if (info) {
    t.associations[self][key] = Association{info, false};
  } else if (auto* inner = t.associations.find(self)) {
    inner->erase(key);
  }
}

constexpr HostMethod kClassMethods[] = {
    {"setVersion:", host_fn<&NSObject_class_setVersion>},
    {"version", host_fn<&NSObject_class_version>},
    {"mutableCopyWithZone:", host_fn<&NSObject_class_mutableCopyWithZone>},
    {"classFallbacksForKeyedArchiver", host_fn<&NSObject_class_classFallbacksForKeyedArchiver>},
    {"classForKeyedUnarchiver", host_fn<&NSObject_class_classForKeyedUnarchiver>},
    {"resolveClassMethod:", host_fn<&NSObject_class_resolveMethod>},
    {"resolveInstanceMethod:", host_fn<&NSObject_class_resolveMethod>},
    {"accessInstanceVariablesDirectly", host_fn<&NSObject_class_accessInstanceVariablesDirectly>},
    {"automaticallyNotifiesObserversForKey:", host_fn<&NSObject_class_automaticallyNotifiesObserversForKey>},
    {"keyPathsForValuesAffectingValueForKey:", host_fn<&NSObject_class_keyPathsForValuesAffectingValueForKey>},
    {"setKeys:triggerChangeNotificationsForDependentKey:", host_fn<&NSObject_class_setKeysTriggerChangeNotifications>},
};
constexpr HostMethod kInstanceMethods[] = {
    {"classForCoder", host_fn<&NSObject_classForCoder>},
    {"classForKeyedArchiver", host_fn<&NSObject_classForKeyedArchiver>},
    {"replacementObjectForCoder:", host_fn<&NSObject_replacementObjectForCoder>},
    {"replacementObjectForKeyedArchiver:", host_fn<&NSObject_replacementObjectForKeyedArchiver>},
    {"awakeAfterUsingCoder:", host_fn<&NSObject_awakeAfterUsingCoder>},
    {"validateValue:forKey:error:", host_fn<&NSObject_validateValue_forKey>},
    {"validateValue:forKeyPath:error:", host_fn<&NSObject_validateValue_forKeyPath>},
    {"observeValueForKeyPath:ofObject:change:context:", host_fn<&NSObject_observeValueForKeyPath>},
    {"willChange:valuesAtIndexes:forKey:", host_fn<&NSObject_willChange_valuesAtIndexes>},
    {"didChange:valuesAtIndexes:forKey:", host_fn<&NSObject_didChange_valuesAtIndexes>},
    {"willChangeValueForKey:withSetMutation:usingObjects:", host_fn<&NSObject_willChangeValueForKey_withSetMutation>},
    {"didChangeValueForKey:withSetMutation:usingObjects:", host_fn<&NSObject_didChangeValueForKey_withSetMutation>},
    {"observationInfo", host_fn<&NSObject_observationInfo>},
    {"setObservationInfo:", host_fn<&NSObject_setObservationInfo>},
};
constexpr HostCategoryDescriptor kCategories[] = {
    {"NSObject", kClassMethods, kInstanceMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> foundation_object_member_categories() { return kCategories; }

}  // namespace vh
