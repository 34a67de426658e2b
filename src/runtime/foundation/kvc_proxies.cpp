// The mutable collection proxies of key-value coding: mutableArrayValueForKey:,
// mutableSetValueForKey: and mutableOrderedSetValueForKey: (and their key-path forms) answer a
// mutable array, set or ordered set that stands for the key's to-many property. Each proxy holds
// a snapshot of the key's members, read afresh before each message it answers; a change runs the
// collection's own method on the snapshot and then reaches the object through its key's road, in
// the documented order: the indexed (or set) mutation accessors, announced to observers with
// will/didChange:valuesAtIndexes:forKey: (or ...withSetMutation:usingObjects:); else set<Key>:
// through key-value coding (which tells observers); else the instance variable, with the plain
// change notices; else setValue:forUndefinedKey:.
#include "runtime/foundation/kvc_proxies.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/kvc.h"
#include "runtime/foundation/ordered_set.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Turns one message to a proxy into a refresh, a run and a diff. Nearly all the selectors in the
// method tables lead to proxy_send, which loads the key's members into the proxy through
// key_members and set_snapshot, runs the superclass's method on them, and for a changing selector
// compares the members before and after. The difference goes to push_indexed or push_set, and to
// store_whole when the object lacks the accessors those need. make_proxy creates the proxies and
// proxy_dealloc ends them. The state they share is a map in the environment, keyed by proxy
// address, whose busy flag keeps nested messages from starting a second refresh.
enum class Family { array, set, ordered };

// What a proxy stands for; the target and the key are retained while it lives.
struct KvcProxyRecord {
  // make_proxy takes the references to target and key, and proxy_dealloc gives them back. A copy
  // of the record, such as the one proxy_send makes, owns nothing and is good only while the proxy
  // lives.
  GuestAddr target = 0;
  GuestAddr key = 0;
  std::string name;     // the key's text
  std::string upper;    // the key capitalised, for the accessor names
  // While this is set, proxy_send hands messages straight to the collection's method with no
  // refresh and no diff, so the running method sees its own half-made changes.
  bool busy = false;    // the collection's own method runs on the snapshot
};
struct KvcProxies {
  std::unordered_map<GuestAddr, KvcProxyRecord> records;
};

// The pointer leads into the map and dies when proxy_dealloc erases the entry, so proxy_send looks
// the record up again after running the collection's method. Null means the address has no record,
// as during the collection's own dealloc.
KvcProxyRecord* record_of(Environment& env, GuestAddr self) {
  auto& records = env_state<KvcProxies>(env).records;
  auto it = records.find(self);
  return it == records.end() ? nullptr : &it->second;
}

bool answers(Environment& env, GuestAddr obj, const std::string& selector) {
  return objc_responds_to_selector_named(env, obj, selector);
}

std::string_view proxy_class_name(Family f) {
  switch (f) {
    case Family::array: return "NSKeyValueArrayProxy";
    case Family::set: return "NSKeyValueSetProxy";
    case Family::ordered: break;
  }
  return "NSKeyValueOrderedSetProxy";
}
std::string_view collection_class(Family f) {
  switch (f) {
    case Family::array: return "NSMutableArray";
    case Family::set: return "NSMutableSet";
    case Family::ordered: break;
  }
  return "NSMutableOrderedSet";
}

// The key's members as the object gives them: its indexed (or set) accessors when it has them,
// else its value for the key.
std::vector<GuestAddr> key_members(Environment& env, const KvcProxyRecord& r, Family f) {
  // For the key "items" the accessors are countOfItems and objectInItemsAtIndex:, and both must be
  // there. A set has no indexes, so the set family goes on to valueForKey: below.
  const std::string count_sel = "countOf" + r.upper;
  if (f != Family::set && answers(env, r.target, count_sel) && answers(env, r.target, "objectIn" + r.upper + "AtIndex:")) {
    uint32_t n = objc_send_named(env, r.target, count_sel);
    // The count comes from the object's own method, so it is checked before it drives the loop of
    // accessor calls.
    ns_check_array_count(env, n, "NSKeyValueArrayProxy");
    std::vector<GuestAddr> out;
    for (uint32_t i = 0; i < n; i++) out.push_back(objc_send_named(env, r.target, "objectIn" + r.upper + "AtIndex:", {i}));
    return out;
  }
  GuestAddr value = objc_send_named(env, r.target, "valueForKey:", {r.key});
  // A nil property reads as an empty collection, so an addObject: on the proxy then shows up as an
  // insertion at index 0.
  if (!value) return {};
  if (objc_is_kind_of_class_named(env, value, "NSArray")) return ns_array_to_vec(env, value);
  if (objc_is_kind_of_class_named(env, value, "NSSet")) return ns_set_to_vec(env, value);
  // An ordered set is asked for its array form, which keeps the order of the members.
  if (objc_is_kind_of_class_named(env, value, "NSOrderedSet"))
    return ns_array_to_vec(env, objc_send_named(env, value, "array"));
  return ns_array_to_vec(env, value);
}

// The proxy's own members become the snapshot.
void set_snapshot(Environment& env, GuestAddr self, Family f, const std::vector<GuestAddr>& ids) {
  switch (f) {
    case Family::array: ns_array_reset_with_objects(env, self, ids); return;
    case Family::ordered: ns_ordered_set_reset(env, self, ids); return;
    case Family::set: break;
  }
  // The old members are released only after the new ones have been added. An object on both lists
  // would otherwise risk being freed between leaving the set and coming back.
  std::vector<GuestAddr> old;
  if (NsSetState* s = objc_host_object_get_nsset(objc_runtime(env), self)) old = std::move(s->members);
  // A fresh state replaces the old one whole, so nothing about the former members stays behind in
  // the set.
  objc_host_object_insert_nsset(objc_runtime(env), self, NsSetState{});
  for (GuestAddr o : ids) ns_set_add(env, self, o);
  for (GuestAddr o : old) objc_release(env, o);
}
// The list is returned by value, so the caller's copy stays as it was when the collection's method
// later alters the proxy. Only the addresses are copied: proxy_send retains the objects itself.
std::vector<GuestAddr> snapshot(Environment& env, GuestAddr self, Family f) {
  switch (f) {
    case Family::array: return ns_array_to_vec(env, self);
    case Family::ordered: return ns_ordered_set_members(env, self);
    case Family::set: break;
  }
  NsSetState* s = objc_host_object_get_nsset(objc_runtime(env), self);
  return s ? s->members : std::vector<GuestAddr>{};
}

// The class message goes to the mutable class, so the object receives a collection it can go on
// changing: for an ordered set this is [NSMutableOrderedSet orderedSetWithArray:]. Both the array
// and the result are autoreleased or follow the convention of such constructors, so callers
// release neither.
GuestAddr new_collection(Environment& env, Family f, const std::vector<GuestAddr>& ids) {
  GuestAddr array = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
  std::string_view sel = f == Family::array ? "arrayWithArray:" : f == Family::set ? "setWithArray:" : "orderedSetWithArray:";
  const uint32_t args[] = {array};
  return objc_send_class_message(env, collection_class(f), sel, args).first;
}
// The arguments are a start and a length, not a start and an end: location 2 with length 3 gives
// the indexes 2, 3 and 4.
GuestAddr index_range(Environment& env, size_t location, size_t length) {
  const uint32_t args[] = {uint32_t(location), uint32_t(length)};
  return objc_send_class_message(env, "NSIndexSet", "indexSetWithIndexesInRange:", args).first;
}

// The change reaches the object by the set<Key>: road, the instance variable or the undefined key.
void store_whole(Environment& env, const KvcProxyRecord& r, Family f, const std::vector<GuestAddr>& after) {
  // The whole new membership is built at once, because none of the roads below can take a partial
  // change.
  GuestAddr fresh = new_collection(env, f, after);
  if (answers(env, r.target, "set" + r.upper + ":")) {
    ns_kvc_set_value_for_key(env, r.target, fresh, r.key);
    return;
  }
  // The first word of an object is its class, which is asked whether instance variables may be
  // reached directly.
  GuestAddr cls = env_memory(env).read_u32(r.target);
  // The answer is a BOOL, so only the low byte of the returned word counts.
  bool direct = (objc_send_message(env, cls, objc_intern_selector(env, "accessInstanceVariablesDirectly")).first & 0xff) != 0;
  std::optional<uint32_t> offset = direct ? ns_kvc_ivar_offset(env, cls, r.name) : std::nullopt;
  // No offset means either that the class forbids direct access or that no instance variable fits
  // the key. Both end at the undefined-key method.
  if (!offset) {
    objc_send_named(env, r.target, "setValue:forUndefinedKey:", {fresh, r.key});
    return;
  }
  GuestAddr held = env_memory(env).read_u32(r.target + *offset);
  // A mutable collection already in the variable is changed in place, so it stays the same object
  // for whoever else holds it. The change goes past key-value coding here, so the will and did
  // notices have to be sent by hand around it.
  if (held && objc_is_kind_of_class_named(env, held, collection_class(f))) {
    objc_send_named(env, r.target, "willChangeValueForKey:", {r.key});
    // An ordered set is emptied here and filled by unionOrderedSet: two lines down.
    // removeAllObjects takes no argument, so the extra word means nothing to it.
    std::string_view replace = f == Family::array ? "setArray:" : f == Family::set ? "setSet:" : "removeAllObjects";
    objc_send_named(env, held, replace, {fresh});
    if (f == Family::ordered) objc_send_named(env, held, "unionOrderedSet:", {fresh});
    objc_send_named(env, r.target, "didChangeValueForKey:", {r.key});
    return;
  }
  // The variable holds nil or something that is not the mutable class, such as an immutable array,
  // so the new collection takes its place instead.
  ns_kvc_set_value_for_key(env, r.target, fresh, r.key);
}

// These are NSKeyValueChange values, where 1 is a plain setting. They reach observers as the
// "kind" entry, and the delivery code in kvo.cpp tests for 1 and 3 by number, so they can't be
// renumbered.
constexpr uint32_t kInsertion = 2, kRemoval = 3, kReplacement = 4;
// These are NSKeyValueSetMutationKind values, a separate numbering from the one above. Two kinds
// are enough because push_set reduces each change to members gone and members added.
constexpr uint32_t kUnion = 1, kMinus = 2;

// An indexed change as the object's accessors make it: the differing middle of the two lists is
// replaced one for one, or removed and inserted.
bool push_indexed(Environment& env, const KvcProxyRecord& r, const std::vector<GuestAddr>& before,
                  const std::vector<GuestAddr>& after) {
  const std::string ins = "insertObject:in" + r.upper + "AtIndex:", ins_many = "insert" + r.upper + ":atIndexes:";
  const std::string rem = "removeObjectFrom" + r.upper + "AtIndex:", rem_many = "remove" + r.upper + "AtIndexes:";
  const bool can_insert = answers(env, r.target, ins), can_insert_many = answers(env, r.target, ins_many);
  const bool can_remove = answers(env, r.target, rem), can_remove_many = answers(env, r.target, rem_many);
  // Both an insertion and a removal accessor are required, whichever the change at hand needs. The
  // refusal comes before any notice or accessor call, so the caller can still store the whole
  // collection without the object having seen half a change.
  if (!(can_insert || can_insert_many) || !(can_remove || can_remove_many)) return false;
  // p counts the equal members at the front and s those at the back. From [A, B, C, D] to [A, X,
  // D] both are 1, so removed is 2 and added is 1: B and C go from indexes 1 and 2, then X comes
  // in at 1.
  size_t p = 0;
  while (p < before.size() && p < after.size() && before[p] == after[p]) p++;
  // The bounds leave out the p members already matched, so that front and back never overlap. From
  // [A, A] to [A], p is 1 and s stays 0, giving one removal. If s could reach 1 as well, added
  // would be 1 - 1 - 1 and wrap round to a huge unsigned number.
  size_t s = 0;
  while (s < before.size() - p && s < after.size() - p && before[before.size() - 1 - s] == after[after.size() - 1 - s]) s++;
  const size_t removed = before.size() - p - s, added = after.size() - p - s;
  // The range starts at p for each kind of change: a removal's indexes refer to the list before
  // it, an insertion's to the list after it.
  auto notice = [&](std::string_view which, uint32_t kind, size_t n) {
    objc_send_named(env, r.target, which, {kind, index_range(env, p, n), r.key});
  };
  const std::string replace = "replaceObjectIn" + r.upper + "AtIndex:withObject:";
  // Equal lengths let the middle be written over in place. Exchanging indexes 0 and 3 of [A, B, C,
  // D, E] gives p = 0 and s = 1, so four positions are replaced and reported, B and C with
  // themselves. Without the replace accessor the same change becomes a removal and an insertion.
  if (removed && removed == added && answers(env, r.target, replace)) {
    notice("willChange:valuesAtIndexes:forKey:", kReplacement, removed);
    for (size_t i = 0; i < removed; i++) objc_send_named(env, r.target, replace, {uint32_t(p + i), after[p + i]});
    notice("didChange:valuesAtIndexes:forKey:", kReplacement, removed);
    return true;
  }
  // Removal comes before insertion because the insertion indexes count from p in a list whose old
  // middle is already gone.
  if (removed) {
    notice("willChange:valuesAtIndexes:forKey:", kRemoval, removed);
    if (can_remove_many) {
      objc_send_named(env, r.target, rem_many, {index_range(env, p, removed)});
    } else {
      // Going from the highest index down keeps the lower ones valid. Removing index 1 first would
      // move the member at 2 down to 1, and the next call would hit the wrong one.
      for (size_t i = p + removed; i > p; i--) objc_send_named(env, r.target, rem, {uint32_t(i - 1)});
    }
    notice("didChange:valuesAtIndexes:forKey:", kRemoval, removed);
  }
  if (added) {
    notice("willChange:valuesAtIndexes:forKey:", kInsertion, added);
    if (can_insert_many) {
      std::vector<GuestAddr> middle(after.begin() + ptrdiff_t(p), after.begin() + ptrdiff_t(p + added));
      GuestAddr objects = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), middle));
      objc_send_named(env, r.target, ins_many, {objects, index_range(env, p, added)});
    } else {
      // Going upwards, each object lands at its final index, since those before it are already in
      // place.
      for (size_t i = 0; i < added; i++) objc_send_named(env, r.target, ins, {after[p + i], uint32_t(p + i)});
    }
    notice("didChange:valuesAtIndexes:forKey:", kInsertion, added);
  }
  return true;
}

// A set change as the object's set accessors make it: what left, then what came.
bool push_set(Environment& env, const KvcProxyRecord& r, const std::vector<GuestAddr>& before,
              const std::vector<GuestAddr>& after) {
  const std::string add_one = "add" + r.upper + "Object:", add_many = "add" + r.upper + ":";
  const std::string rem_one = "remove" + r.upper + "Object:", rem_many = "remove" + r.upper + ":";
  const bool can_add_one = answers(env, r.target, add_one), can_add_many = answers(env, r.target, add_many);
  const bool can_rem_one = answers(env, r.target, rem_one), can_rem_many = answers(env, r.target, rem_many);
  // As in push_indexed, the refusal comes before the object hears anything. For the key "tags" the
  // object needs addTagsObject: or addTags:, and also removeTagsObject: or removeTags:.
  if (!(can_add_one || can_add_many) || !(can_rem_one || can_rem_many)) return false;
  // Members are compared by address, not with isEqual:. From {A, B, C} to {B, C, D}, gone is {A}
  // and came is {D}. Each lookup scans the other list, so the cost grows with the product of the
  // two sizes.
  auto missing_from = [](const std::vector<GuestAddr>& from, const std::vector<GuestAddr>& in) {
    std::vector<GuestAddr> out;
    for (GuestAddr o : from)
      if (std::find(in.begin(), in.end(), o) == in.end()) out.push_back(o);
    return out;
  };
  const std::vector<GuestAddr> gone = missing_from(before, after), came = missing_from(after, before);
  auto change = [&](uint32_t kind, const std::vector<GuestAddr>& objects, bool many, const std::string& one_sel,
                    const std::string& many_sel) {
    // An empty half sends no notices and calls no accessor, so a pure addition is announced as a
    // union alone. If only the order of the members differs, both halves are empty and nothing is
    // sent.
    if (objects.empty()) return;
    GuestAddr set = ns_set_autoreleased_of(env, objects);
    objc_send_named(env, r.target, "willChangeValueForKey:withSetMutation:usingObjects:", {r.key, kind, set});
    // The accessor for many objects is preferred because it makes the change in one call. Either
    // way a single pair of notices surrounds the whole group.
    if (many) {
      objc_send_named(env, r.target, many_sel, {set});
    } else {
      for (GuestAddr o : objects) objc_send_named(env, r.target, one_sel, {o});
    }
    objc_send_named(env, r.target, "didChangeValueForKey:withSetMutation:usingObjects:", {r.key, kind, set});
  };
  change(kMinus, gone, can_rem_many, rem_one, rem_many);
  change(kUnion, came, can_add_many, add_one, add_many);
  return true;
}

// Every message a proxy answers through its collection class: the snapshot is read afresh, the
// collection's own method runs on it, and a method that changes the collection hands the change
// to the object. The words after the selector are passed on as they came (five cover every
// member of the three families), so the collection's own adapter reads its arguments.
template <Family F, bool Changes>
uint32_t proxy_send(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                    uint32_t e) {
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr super_cls = objc_class_by_name(env, collection_class(F));
  // The method is looked up on the collection class, not on the proxy's own, where the same
  // selector would lead back here and recurse without end.
  std::optional<GuestAddr> imp = objc_cached_method_lookup(rt, super_cls, cmd);
  if (!imp) {
    objc_send_named(env, self, "doesNotRecognizeSelector:", {cmd});
    return 0;
  }
  const uint32_t words[] = {self, cmd, a, b, c, d, e};
  KvcProxyRecord* r = record_of(env, self);
  // The collection's method may send messages to self, such as count. A refresh in the middle
  // would throw away what it has done so far, so a busy proxy goes straight to the collection, as
  // does one without a record.
  if (!r || r->busy) return objc_call_imp(env, *imp, words).first;
  // The calls below run the object's own code, which may drop the last outside reference to the
  // proxy. This reference keeps the proxy alive, and with it the record, which is erased only in
  // proxy_dealloc.
  objc_retain(env, self);
  std::vector<GuestAddr> before = key_members(env, *record_of(env, self), F);
  set_snapshot(env, self, F, before);
  // If the object gives [A, B, A], the ordered set holds [A, B]. Comparing the later result with
  // the raw list would show a change even where the method made none.
  before = snapshot(env, self, F);  // as the collection holds them (an ordered set drops repeats)
  // The method may remove a member whose last reference was the snapshot's. Holding them all keeps
  // the addresses valid for the diff and the removal notices, and keeps a new object from turning
  // up at an old address.
  for (GuestAddr o : before) objc_retain(env, o);
  auto release_before = [&] {
    for (GuestAddr o : before) objc_release(env, o);
  };
  record_of(env, self)->busy = true;
  GuestWords out;
  // An exception out of the method, such as one for an index out of range, must not leave busy
  // set, or later messages would be answered from a stale snapshot. The references are given back,
  // no change is passed to the object, and the exception goes on to the caller.
  try {
    out = objc_call_imp(env, *imp, words);
  } catch (...) {
    if (KvcProxyRecord* again = record_of(env, self)) again->busy = false;
    release_before();
    objc_release(env, self);
    throw;
  }
  // The flag is cleared before the change is handed over, so an accessor or observer that messages
  // the proxy from there gets a fresh read of the object.
  if (KvcProxyRecord* again = record_of(env, self)) again->busy = false;
  if (Changes) {
    std::vector<GuestAddr> after = snapshot(env, self, F);
    // A changing method that changed nothing, such as removeObject: for an object that isn't
    // there, reaches neither the accessors nor the observers.
    if (after != before) {
      // Code run during the hand-over may message the proxy and so reset its snapshot. These
      // references keep the new members alive until the last accessor call.
      for (GuestAddr o : after) objc_retain(env, o);
      KvcProxyRecord held = *record_of(env, self);
      // A false answer means that nothing has been sent yet, so the whole collection can be stored
      // without making part of the change twice.
      bool pushed = F == Family::set ? push_set(env, held, before, after) : push_indexed(env, held, before, after);
      if (!pushed) store_whole(env, held, F, after);
      for (GuestAddr o : after) objc_release(env, o);
    }
  }
  release_before();
  objc_release(env, self);
  return out.first;
}

void proxy_dealloc(Environment& env, GuestAddr self, GuestAddr cmd) {
  auto& records = env_state<KvcProxies>(env).records;
  KvcProxyRecord r;
  // The entry leaves the map before anything is released, so code run by those releases finds no
  // record. Messages the collection's dealloc sends to self then take the direct path in
  // proxy_send, and a later proxy at this address starts with its own record.
  if (auto it = records.find(self); it != records.end()) {
    r = std::move(it->second);
    records.erase(it);
  }
  objc_release(env, r.target);
  objc_release(env, r.key);
  // The collection's own dealloc releases the snapshot and frees the object.
  for (std::string_view cls : {"NSMutableArray", "NSMutableSet", "NSMutableOrderedSet"}) {
    // The three proxy classes share this function, so the superclass is found by testing the
    // object. The first match ends the loop, because a second dealloc would free the object twice.
    if (!objc_is_kind_of_class_named(env, self, cls)) continue;
    std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), objc_class_by_name(env, cls), cmd);
    const uint32_t words[] = {self, cmd};
    if (imp) objc_call_imp(env, *imp, words);
    return;
  }
  objc_free_object(env, self);
}

GuestAddr make_proxy(Environment& env, GuestAddr target, GuestAddr key, Family f) {
  GuestAddr proxy = objc_alloc_instance(env, objc_class_by_name(env, proxy_class_name(f)));
  std::string name = ns_string_to_utf8(env, key);
  // The key is copied, so a mutable string passed in can be altered later without changing which
  // property the proxy stands for. Like the retain on target, the copy's reference is given back
  // in proxy_dealloc.
  KvcProxyRecord r{objc_retain(env, target), objc_send_named(env, key, "copy"), name, ns_kvc_capitalize_key(name)};
  env_state<KvcProxies>(env).records[proxy] = std::move(r);
  // The proxy starts out as a valid empty collection. The object's members aren't read here but at
  // the first message, so making a proxy calls none of the object's accessors.
  set_snapshot(env, proxy, f, {});
  return objc_autorelease(env, proxy);
}

// The key path's last key on the object its other keys lead to (nil when they lead nowhere).
GuestAddr make_proxy_for_path(Environment& env, GuestAddr self, GuestAddr path, Family f) {
  std::string text = ns_string_to_utf8(env, path);
  // For "company.staff.members" the owner is the value at "company.staff" and the proxy's key is
  // "members". The owner is found once, here: if "staff" is later set to another object, the proxy
  // goes on changing the one it was made with.
  size_t dot = text.rfind('.');
  if (dot == std::string::npos) return make_proxy(env, self, path, f);
  GuestAddr owner = ns_kvc_value_for_key_path(env, self, std::string_view(text).substr(0, dot));
  if (!owner) return 0;
  return make_proxy(env, owner, ns_string_new_autoreleased(env, std::string_view(text).substr(dot + 1)), f);
}

// This and the five entry points after it differ only in the family they pass and in whether the
// argument is split at its last dot.
GuestAddr NSObject_mutableArrayValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return make_proxy(env, self, key, Family::array);
}
GuestAddr NSObject_mutableArrayValueForKeyPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return make_proxy_for_path(env, self, path, Family::array);
}
GuestAddr NSObject_mutableSetValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return make_proxy(env, self, key, Family::set);
}
GuestAddr NSObject_mutableSetValueForKeyPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return make_proxy_for_path(env, self, path, Family::set);
}
GuestAddr NSObject_mutableOrderedSetValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return make_proxy(env, self, key, Family::ordered);
}
GuestAddr NSObject_mutableOrderedSetValueForKeyPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return make_proxy_for_path(env, self, path, Family::ordered);
}

// The selectors of a family share just two functions, one for reads and one for changes, and
// proxy_send tells them apart by cmd. A changing method listed under kReads would alter only the
// snapshot, and the next message's refresh would wipe the change out.
template <Family F>
constexpr auto kReads = host_fn<&proxy_send<F, false>>;
template <Family F>
constexpr auto kChanges = host_fn<&proxy_send<F, true>>;

// The members each proxy answers through its snapshot: readers first, then the changes.
constexpr HostMethod kArrayProxyMethods[] = {
    {"count", kReads<Family::array>},
    {"objectAtIndex:", kReads<Family::array>},
    {"objectAtIndexedSubscript:", kReads<Family::array>},
    {"countByEnumeratingWithState:objects:count:", kReads<Family::array>},
    {"objectEnumerator", kReads<Family::array>},
    {"reverseObjectEnumerator", kReads<Family::array>},
    {"containsObject:", kReads<Family::array>},
    {"indexOfObject:", kReads<Family::array>},
    {"indexOfObjectIdenticalTo:", kReads<Family::array>},
    {"firstObject", kReads<Family::array>},
    {"lastObject", kReads<Family::array>},
    {"objectsAtIndexes:", kReads<Family::array>},
    {"subarrayWithRange:", kReads<Family::array>},
    {"componentsJoinedByString:", kReads<Family::array>},
    {"enumerateObjectsUsingBlock:", kReads<Family::array>},
    {"enumerateObjectsWithOptions:usingBlock:", kReads<Family::array>},
    {"indexOfObjectPassingTest:", kReads<Family::array>},
    {"indexesOfObjectsPassingTest:", kReads<Family::array>},
    {"filteredArrayUsingPredicate:", kReads<Family::array>},
    {"sortedArrayUsingSelector:", kReads<Family::array>},
    {"sortedArrayUsingComparator:", kReads<Family::array>},
    {"sortedArrayUsingDescriptors:", kReads<Family::array>},
    {"arrayByAddingObject:", kReads<Family::array>},
    {"arrayByAddingObjectsFromArray:", kReads<Family::array>},
    {"isEqual:", kReads<Family::array>},
    {"isEqualToArray:", kReads<Family::array>},
    {"valueForKey:", kReads<Family::array>},
    {"valueForKeyPath:", kReads<Family::array>},
    {"description", kReads<Family::array>},
    {"copyWithZone:", kReads<Family::array>},
    {"mutableCopyWithZone:", kReads<Family::array>},
    {"makeObjectsPerformSelector:", kReads<Family::array>},
    {"makeObjectsPerformSelector:withObject:", kReads<Family::array>},
    {"addObject:", kChanges<Family::array>},
    {"insertObject:atIndex:", kChanges<Family::array>},
    {"addObjectsFromArray:", kChanges<Family::array>},
    {"removeObjectAtIndex:", kChanges<Family::array>},
    {"removeLastObject", kChanges<Family::array>},
    {"removeAllObjects", kChanges<Family::array>},
    {"removeObject:", kChanges<Family::array>},
    {"removeObjectIdenticalTo:", kChanges<Family::array>},
    {"removeObjectsInArray:", kChanges<Family::array>},
    {"removeObjectsInRange:", kChanges<Family::array>},
    {"removeObject:inRange:", kChanges<Family::array>},
    {"removeObjectIdenticalTo:inRange:", kChanges<Family::array>},
    {"removeObjectsAtIndexes:", kChanges<Family::array>},
    {"removeObjectsFromIndices:numIndices:", kChanges<Family::array>},
    {"replaceObjectAtIndex:withObject:", kChanges<Family::array>},
    {"replaceObjectsInRange:withObjectsFromArray:", kChanges<Family::array>},
    {"replaceObjectsInRange:withObjectsFromArray:range:", kChanges<Family::array>},
    {"replaceObjectsAtIndexes:withObjects:", kChanges<Family::array>},
    {"exchangeObjectAtIndex:withObjectAtIndex:", kChanges<Family::array>},
    {"setArray:", kChanges<Family::array>},
    {"insertObjects:atIndexes:", kChanges<Family::array>},
    {"setObject:atIndexedSubscript:", kChanges<Family::array>},
    {"sortUsingSelector:", kChanges<Family::array>},
    {"sortUsingFunction:context:", kChanges<Family::array>},
    {"sortUsingComparator:", kChanges<Family::array>},
    {"sortWithOptions:usingComparator:", kChanges<Family::array>},
    {"sortUsingDescriptors:", kChanges<Family::array>},
    {"filterUsingPredicate:", kChanges<Family::array>},
    {"dealloc", host_fn<&proxy_dealloc>},
};
// A method has to be listed here to get the refresh and the diff. A selector that is not listed is
// inherited from NSMutableSet and works on the snapshot as the last refresh left it.
constexpr HostMethod kSetProxyMethods[] = {
    {"count", kReads<Family::set>},
    {"member:", kReads<Family::set>},
    {"containsObject:", kReads<Family::set>},
    {"allObjects", kReads<Family::set>},
    {"anyObject", kReads<Family::set>},
    {"objectEnumerator", kReads<Family::set>},
    {"countByEnumeratingWithState:objects:count:", kReads<Family::set>},
    {"isEqual:", kReads<Family::set>},
    {"isEqualToSet:", kReads<Family::set>},
    {"isSubsetOfSet:", kReads<Family::set>},
    {"intersectsSet:", kReads<Family::set>},
    {"setByAddingObject:", kReads<Family::set>},
    {"setByAddingObjectsFromSet:", kReads<Family::set>},
    {"setByAddingObjectsFromArray:", kReads<Family::set>},
    {"enumerateObjectsUsingBlock:", kReads<Family::set>},
    {"enumerateObjectsWithOptions:usingBlock:", kReads<Family::set>},
    {"objectsPassingTest:", kReads<Family::set>},
    {"objectsWithOptions:passingTest:", kReads<Family::set>},
    {"filteredSetUsingPredicate:", kReads<Family::set>},
    {"sortedArrayUsingDescriptors:", kReads<Family::set>},
    {"makeObjectsPerformSelector:", kReads<Family::set>},
    {"makeObjectsPerformSelector:withObject:", kReads<Family::set>},
    {"valueForKey:", kReads<Family::set>},
    {"valueForKeyPath:", kReads<Family::set>},
    {"description", kReads<Family::set>},
    {"copyWithZone:", kReads<Family::set>},
    {"mutableCopyWithZone:", kReads<Family::set>},
    {"addObject:", kChanges<Family::set>},
    {"addObjectsFromArray:", kChanges<Family::set>},
    {"removeObject:", kChanges<Family::set>},
    {"removeAllObjects", kChanges<Family::set>},
    {"unionSet:", kChanges<Family::set>},
    {"minusSet:", kChanges<Family::set>},
    {"intersectSet:", kChanges<Family::set>},
    {"setSet:", kChanges<Family::set>},
    {"filterUsingPredicate:", kChanges<Family::set>},
    {"dealloc", host_fn<&proxy_dealloc>},
};
// Moves and sorts need no special handling, as they are diffed like other changes. Moving A behind
// C in [A, B, C, D] gives [B, C, A, D], which differs in its first three positions.
constexpr HostMethod kOrderedSetProxyMethods[] = {
    {"count", kReads<Family::ordered>},
    {"objectAtIndex:", kReads<Family::ordered>},
    {"objectAtIndexedSubscript:", kReads<Family::ordered>},
    {"indexOfObject:", kReads<Family::ordered>},
    {"containsObject:", kReads<Family::ordered>},
    {"firstObject", kReads<Family::ordered>},
    {"lastObject", kReads<Family::ordered>},
    {"array", kReads<Family::ordered>},
    {"set", kReads<Family::ordered>},
    {"objectsAtIndexes:", kReads<Family::ordered>},
    {"objectEnumerator", kReads<Family::ordered>},
    {"reverseObjectEnumerator", kReads<Family::ordered>},
    {"reversedOrderedSet", kReads<Family::ordered>},
    {"countByEnumeratingWithState:objects:count:", kReads<Family::ordered>},
    {"enumerateObjectsUsingBlock:", kReads<Family::ordered>},
    {"isEqual:", kReads<Family::ordered>},
    {"isEqualToOrderedSet:", kReads<Family::ordered>},
    {"description", kReads<Family::ordered>},
    {"copyWithZone:", kReads<Family::ordered>},
    {"mutableCopyWithZone:", kReads<Family::ordered>},
    {"addObject:", kChanges<Family::ordered>},
    {"addObjectsFromArray:", kChanges<Family::ordered>},
    {"insertObject:atIndex:", kChanges<Family::ordered>},
    {"removeObject:", kChanges<Family::ordered>},
    {"removeObjectAtIndex:", kChanges<Family::ordered>},
    {"removeObjectsInArray:", kChanges<Family::ordered>},
    {"removeAllObjects", kChanges<Family::ordered>},
    {"replaceObjectAtIndex:withObject:", kChanges<Family::ordered>},
    {"setObject:atIndex:", kChanges<Family::ordered>},
    {"exchangeObjectAtIndex:withObjectAtIndex:", kChanges<Family::ordered>},
    {"insertObjects:atIndexes:", kChanges<Family::ordered>},
    {"removeObjectsAtIndexes:", kChanges<Family::ordered>},
    {"removeObjectsInRange:", kChanges<Family::ordered>},
    {"moveObjectsAtIndexes:toIndex:", kChanges<Family::ordered>},
    {"unionOrderedSet:", kChanges<Family::ordered>},
    {"minusOrderedSet:", kChanges<Family::ordered>},
    {"intersectOrderedSet:", kChanges<Family::ordered>},
    {"sortUsingComparator:", kChanges<Family::ordered>},
    {"filterUsingPredicate:", kChanges<Family::ordered>},
    {"dealloc", host_fn<&proxy_dealloc>},
};
// The last name is the superclass, and it must agree with collection_class, from which proxy_send
// takes its methods. The first must match proxy_class_name, by which make_proxy finds the class.
constexpr HostClassDescriptor kProxyClasses[] = {
    {"NSKeyValueArrayProxy", {}, kArrayProxyMethods, "NSMutableArray"},
    {"NSKeyValueSetProxy", {}, kSetProxyMethods, "NSMutableSet"},
    {"NSKeyValueOrderedSetProxy", {}, kOrderedSetProxyMethods, "NSMutableOrderedSet"},
};

constexpr HostMethod kObjectMethods[] = {
    {"mutableArrayValueForKey:", host_fn<&NSObject_mutableArrayValueForKey>},
    {"mutableArrayValueForKeyPath:", host_fn<&NSObject_mutableArrayValueForKeyPath>},
    {"mutableSetValueForKey:", host_fn<&NSObject_mutableSetValueForKey>},
    {"mutableSetValueForKeyPath:", host_fn<&NSObject_mutableSetValueForKeyPath>},
    {"mutableOrderedSetValueForKey:", host_fn<&NSObject_mutableOrderedSetValueForKey>},
    {"mutableOrderedSetValueForKeyPath:", host_fn<&NSObject_mutableOrderedSetValueForKeyPath>},
};
// The methods are added to NSObject itself, so its subclasses inherit them and may override them.
constexpr HostCategoryDescriptor kProxyCategories[] = {
    {"NSObject", {}, kObjectMethods},
};

}  // namespace

// The span points at a constant table with static lifetime, so the caller may keep it.
std::span<const HostClassDescriptor> foundation_kvc_proxy_classes() { return kProxyClasses; }
std::span<const HostCategoryDescriptor> foundation_kvc_proxy_categories() { return kProxyCategories; }

}  // namespace vh
