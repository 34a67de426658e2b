/*
 * Finds, by name, the accessor method or instance variable behind a key and reads or writes an
 * object value through it. Both directions start at the object's class and fall back from methods
 * to variables to an undefined-key message, whose default here raises NSUnknownKeyException. A
 * write ends by checking the observer list kept in the runtime's state, and a matching observer
 * stops the emulation, since change dictionaries are not made. A scalar type met on a getter or a
 * variable stops it as well.
 */
#include "runtime/foundation/minimal_kvc.h"

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/exception.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

KvoState& ns_kvo_state(Environment& env) { return objc_runtime(env).kvo.get(); }

namespace {

GuestMemory& memory(Environment& env) { return env_cpu(env).memory(); }

std::string capitalized(std::string_view key) {
  std::string k(key);
  if (!k.empty() && k[0] >= 'a' && k[0] <= 'z') k[0] = char(k[0] - 'a' + 'A');
  return k;
}

// Object values only: a scalar would be boxed in an NSNumber, which this module does not make.
bool is_object_type(Environment& env, GuestAddr types) {
  if (!types) return true;
  char c = char(memory(env).read_u8(types));
  return c == '@' || c == '#';
}

[[noreturn]] void scalar_not_implemented(Environment& env, std::string_view key) {
  env_guest_crash(env, "key-value coding of the scalar value for the key " + std::string(key) + " is not implemented yet");
}

// Walks from cls up through the superclasses and takes the first match, so a subclass variable
// hides one of the same name above it. Within one class the list order decides between "_key" and
// "key".
const IvarRecord* find_ivar(Environment& env, GuestAddr cls, std::string_view key) {
  ObjcRuntime& rt = objc_runtime(env);
  std::string underscored = "_" + std::string(key);
  for (GuestAddr c = cls; c;) {
    ClassRecord* r = rt.record(c);
    if (!r) return nullptr;
    for (const IvarRecord& iv : r->ivars)
      if (iv.name == underscored || iv.name == key) return &iv;
    c = r->superclass;
  }
  return nullptr;
}

// The value word of the ivar, or nothing when it is not an object variable with an offset.
GuestAddr ivar_slot(Environment& env, GuestAddr obj, const IvarRecord& iv, std::string_view key) {
  // In a 32-bit ivar entry the words are the offset pointer, the name and the type, so +8 is the
  // type encoding.
  if (!is_object_type(env, memory(env).read_u32(iv.entry + 8))) scalar_not_implemented(env, key);
  // The offset is read from guest memory at each use, because the runtime can slide a class's
  // variables when its superclass has grown.
  return obj + memory(env).read_u32(iv.offset_word);
}

void raise_undefined_key(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr key) {
  GuestAddr isa = memory(env).read_u32(self);
  objc_raise_exception(env, "NSUnknownKeyException",
                       "[<" + std::string(objc_class_name(objc_runtime(env), isa)) + " " + objc_hex(self) + "> " +
                           objc_selector_name(env, cmd) +
                           "]: this class is not key value coding-compliant for the key " +
                           ns_string_to_utf8(env, key) + ".");
}
void NSObject_valueForUndefinedKey(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr key) {
  raise_undefined_key(env, self, cmd, key);
}
void NSObject_setValue_forUndefinedKey(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr, GuestAddr key) {
  raise_undefined_key(env, self, cmd, key);
}

constexpr HostMethod kInstanceMethods[] = {
    {"valueForUndefinedKey:", host_fn<&NSObject_valueForUndefinedKey>},
    {"setValue:forUndefinedKey:", host_fn<&NSObject_setValue_forUndefinedKey>},
};
constexpr HostCategoryDescriptor kCategories[] = {
    {"NSObject", {}, kInstanceMethods},
};

}  // namespace

GuestAddr ns_kvc_value_for_key(Environment& env, GuestAddr obj, std::string_view key) {
  GuestAddr isa = memory(env).read_u32(obj);
  std::string cap = capitalized(key);
  // For "title" the names tried are "title", "getTitle" and "isTitle"; the first one found in the
  // class chain wins.
  for (std::string name : {std::string(key), "get" + cap, "is" + cap}) {
    GuestAddr sel = objc_intern_selector(env, name);
    if (const MethodEntry* m = objc_find_method_in_class_chain(objc_runtime(env), isa, sel)) {
      // The types word follows the name in a method entry, hence +4. The check comes before the
      // send because a scalar result would otherwise be returned as if it were an object address.
      if (m->method && !is_object_type(env, memory(env).read_u32(m->method + 4))) scalar_not_implemented(env, key);
      return objc_send_message(env, obj, sel).first;
    }
  }
  if (const IvarRecord* iv = find_ivar(env, isa, key)) return memory(env).read_u32(ivar_slot(env, obj, *iv, key));
  GuestAddr key_object = objc_autorelease(env, ns_string_from_utf8(env, key));
  return objc_send_message(env, obj, objc_intern_selector(env, "valueForUndefinedKey:"), {key_object}).first;
}

void ns_kvc_set_value_for_key(Environment& env, GuestAddr obj, GuestAddr value, GuestAddr key) {
  std::string text = ns_string_to_utf8(env, key);
  GuestAddr isa = memory(env).read_u32(obj);
  GuestAddr setter = objc_intern_selector(env, "set" + capitalized(text) + ":");
  if (objc_find_method_in_class_chain(objc_runtime(env), isa, setter)) {
    objc_send_message(env, obj, setter, {value});
  } else if (const IvarRecord* iv = find_ivar(env, isa, text)) {
    GuestAddr slot = ivar_slot(env, obj, *iv, text);
    // The new value is retained before the old one is released: when both are the same object with
    // a count of 1, the reverse order would free it and leave a dead address in the slot.
    GuestAddr retained = objc_retain(env, value);
    GuestAddr old = memory(env).read_u32(slot);
    memory(env).write_u32(slot, retained);
    objc_release(env, old);
  } else {
    objc_send_message(env, obj, objc_intern_selector(env, "setValue:forUndefinedKey:"), {value, key});
  }
  ns_kvo_notify_observer(env, obj, text, key, false);
}

void ns_kvo_add_observer(Environment& env, GuestAddr obj, GuestAddr observer, GuestAddr key_path, uint32_t options,
                         GuestAddr context) {
  std::string text = ns_string_to_utf8(env, key_path);
  // The entry is added first, so with the value 4 (NSKeyValueObservingOptionInitial) set in
  // options, the call below finds it and ends the emulation.
  ns_kvo_state(env).observers.push_back({text, obj, observer, options, context});
  if (options & 4) ns_kvo_notify_observer(env, obj, text, key_path, true);
}

void ns_kvo_notify_observer(Environment& env, GuestAddr obj, std::string_view key_path, GuestAddr, bool) {
  for (const KvoObserver& o : ns_kvo_state(env).observers)
    if (o.object == obj && o.key_path == key_path)
      env_guest_crash(env, "key-value observing notification of " + std::string(key_path) +
                               " (its change dictionary) is not implemented yet");
}

std::span<const HostCategoryDescriptor> foundation_minimal_kvc_categories() { return kCategories; }

}  // namespace vh
