// The root classes. Both have instance size 4 and no host state; several methods share one
// body between the two classes.
#include "runtime/objc/nsobject.h"

#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "cpu/cpu.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/runtime_api.h"

namespace vh {

bool objc_responds_to_selector_named(Environment& env, GuestAddr obj, std::string_view selector) {
  if (!obj) return false;
  ObjcRuntime& rt = objc_runtime(env);
  return objc_cached_method_lookup(rt, env_cpu(env).memory().read_u32(obj), objc_intern_selector(env, selector)).has_value();
}

namespace {

GuestAddr isa_of(Environment& env, GuestAddr obj) { return env_cpu(env).memory().read_u32(obj); }

// ---- shared bodies ----

GuestAddr return_self(Environment&, GuestAddr self, GuestAddr) { return self; }
void do_nothing(Environment&, GuestAddr, GuestAddr) {}
uint32_t return_zero(Environment&, GuestAddr, GuestAddr) { return 0; }
bool return_no(Environment&, GuestAddr, GuestAddr) { return false; }
bool return_yes(Environment&, GuestAddr, GuestAddr) { return true; }

GuestAddr class_alloc(Environment& env, GuestAddr self, GuestAddr) {
  ObjcRuntime& rt = objc_runtime(env);
  auto root = objc_cached_method_lookup(rt, rt.nsobject_metaclass, rt.sel_alloc_with_zone);
  auto own = objc_cached_method_lookup(rt, isa_of(env, self), rt.sel_alloc_with_zone);
  if (!own || own == root) return objc_alloc_instance(env, self);
  // The class overrides +allocWithZone:: the guest sends it, and its result is alloc's.
  const uint32_t zone[1] = {0};
  thread_tail_send_message(env, self, rt.sel_alloc_with_zone, zone);
  return self;
}
GuestAddr class_allocWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_alloc_instance(env, self);
}
GuestAddr NSObject_class_new(Environment& env, GuestAddr self, GuestAddr) {
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr obj = objc_send_message(env, self, rt.sel_alloc).first;
  return objc_send_message(env, obj, rt.sel_init).first;
}
GuestAddr NSObject_class_superclass(Environment& env, GuestAddr self, GuestAddr) {
  ClassRecord* r = objc_runtime(env).record(self);
  return r ? r->superclass : 0;
}
GuestAddr NSObject_class_copyWithZone(Environment&, GuestAddr self, GuestAddr, GuestAddr) { return self; }
bool class_conformsToProtocol(Environment& env, GuestAddr self, GuestAddr, GuestAddr protocol) {
  return objc_class_conforms_to_protocol(env, self, protocol);
}
bool object_conformsToProtocol(Environment& env, GuestAddr self, GuestAddr, GuestAddr protocol) {
  return objc_class_conforms_to_protocol(env, isa_of(env, self), protocol);
}
bool class_instancesRespondToSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  return objc_cached_method_lookup(objc_runtime(env), self, sel).has_value();
}
bool NSObject_class_isSubclassOfClass(Environment& env, GuestAddr self, GuestAddr, GuestAddr cls) {
  return objc_class_inherits(objc_runtime(env), self, cls);
}
GuestAddr NSObject_class_instanceMethodForSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  return objc_cached_method_lookup(objc_runtime(env), self, sel).value_or(0);
}

GuestAddr object_retain(Environment& env, GuestAddr self, GuestAddr) {
  objc_retain_reference(env, self);
  return self;
}
void object_release(Environment& env, GuestAddr self, GuestAddr) { objc_release_reference_leaf(env, self); }
GuestAddr object_autorelease(Environment& env, GuestAddr self, GuestAddr) {
  objc_autorelease_reference(env, self);
  return self;
}
uint32_t object_retainCount(Environment& env, GuestAddr self, GuestAddr) { return objc_retain_count(env, self); }
void object_dealloc(Environment& env, GuestAddr self, GuestAddr) { objc_free_object(env, self); }
uint32_t object_hash(Environment&, GuestAddr self, GuestAddr) { return self; }
bool object_isEqual(Environment&, GuestAddr self, GuestAddr, GuestAddr other) { return self == other; }
GuestAddr object_class(Environment& env, GuestAddr self, GuestAddr) { return isa_of(env, self); }
GuestAddr object_superclass(Environment& env, GuestAddr self, GuestAddr) {
  ClassRecord* r = objc_runtime(env).record(isa_of(env, self));
  return r ? r->superclass : 0;
}

bool NSObject_isKindOfClass(Environment& env, GuestAddr self, GuestAddr, GuestAddr cls) {
  return cls != 0 && objc_class_inherits(objc_runtime(env), isa_of(env, self), cls);
}
bool NSObject_isMemberOfClass(Environment& env, GuestAddr self, GuestAddr, GuestAddr cls) {
  return isa_of(env, self) == cls;
}
bool NSObject_respondsToSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  return objc_cached_method_lookup(objc_runtime(env), isa_of(env, self), sel).has_value();
}
GuestAddr NSObject_methodForSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  return objc_cached_method_lookup(objc_runtime(env), isa_of(env, self), sel).value_or(0);
}
uint64_t NSObject_performSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  auto [r0, r1] = objc_send_message(env, self, sel);
  return r0 | (uint64_t(r1) << 32);
}
GuestAddr NSObject_performSelector_withObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel, GuestAddr a) {
  return objc_send_message(env, self, sel, {a}).first;
}
GuestAddr NSObject_performSelector_withObject_withObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel,
                                                         GuestAddr a, GuestAddr b) {
  return objc_send_message(env, self, sel, {a, b}).first;
}
GuestAddr NSObject_copy(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_message(env, self, objc_intern_selector(env, "copyWithZone:"), {0}).first;
}
GuestAddr NSObject_mutableCopy(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_message(env, self, objc_intern_selector(env, "mutableCopyWithZone:"), {0}).first;
}
void NSObject_doesNotRecognizeSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  ObjcRuntime& rt = objc_runtime(env);
  objc_raise_exception(env, "NSInvalidArgumentException",
                       "-[" + std::string(objc_class_name(rt, isa_of(env, self))) + " " + objc_selector_name(env, sel) +
                           "]: unrecognized selector sent to instance " + hex_text(self));
}
// NSObject's own answers to the forwarding questions: no other target, and an invocation it is
// handed is one it does not recognise. The runtime's miss path forwards only for classes whose
// implementation of these is not NSObject's.
GuestAddr NSObject_forwardingTargetForSelector(Environment&, GuestAddr, GuestAddr, GuestAddr) { return 0; }
void NSObject_forwardInvocation(Environment& env, GuestAddr self, GuestAddr, GuestAddr invocation) {
  GuestAddr sel = invocation ? objc_send_message(env, invocation, objc_intern_selector(env, "selector"), {}).first : 0;
  objc_send_message(env, self, objc_intern_selector(env, "doesNotRecognizeSelector:"), {sel});
}
void NSProxy_called(Environment& env, GuestAddr self, GuestAddr cmd) {
  ObjcRuntime& rt = objc_runtime(env);
  objc_raise_exception(env, "NSInvalidArgumentException",
                       "*** -[" + std::string(objc_class_name(rt, isa_of(env, self))) + " " +
                           objc_selector_name(env, cmd) + "] called!");
}

// ---- NSAutoreleasePool ----

GuestAddr NSAutoreleasePool_init(Environment& env, GuestAddr self, GuestAddr) {
  objc_autorelease_pool_push(env);
  objc_runtime(env).pools.pool_objects.push_back(self);
  return self;
}
void NSAutoreleasePool_drain(Environment& env, GuestAddr self, GuestAddr) {
  for (;;) {
    std::vector<GuestAddr>& objs = objc_runtime(env).pools.pool_objects;
    if (objs.empty()) break;
    GuestAddr top = objs.back();
    objs.pop_back();
    objc_autorelease_pool_pop(env);
    if (top == self) break;
  }
  objc_free_object(env, self);
}
void NSAutoreleasePool_class_addObject(Environment& env, GuestAddr, GuestAddr, GuestAddr obj) {
  objc_autorelease_reference(env, obj);
}
void NSAutoreleasePool_retain(Environment& env, GuestAddr, GuestAddr) {
  env_guest_crash(env, "-[NSAutoreleasePool retain] is not allowed");
}
void NSAutoreleasePool_autorelease(Environment& env, GuestAddr, GuestAddr) {
  env_guest_crash(env, "-[NSAutoreleasePool autorelease] is not allowed");
}

constexpr HostMethod kObjectClassMethods[] = {
    {"alloc", host_fn<&class_alloc>, HostCallKind::leaf},
    {"allocWithZone:", host_fn<&class_allocWithZone>, HostCallKind::leaf},
    {"new", host_fn<&NSObject_class_new>},
    {"class", host_fn<&return_self>, HostCallKind::leaf},
    {"self", host_fn<&return_self>, HostCallKind::leaf},
    {"superclass", host_fn<&NSObject_class_superclass>, HostCallKind::leaf},
    {"retain", host_fn<&return_self>, HostCallKind::leaf},
    {"autorelease", host_fn<&return_self>, HostCallKind::leaf},
    {"copyWithZone:", host_fn<&NSObject_class_copyWithZone>},
    {"release", host_fn<&do_nothing>, HostCallKind::leaf},
    {"initialize", host_fn<&do_nothing>, HostCallKind::leaf},
    {"load", host_fn<&do_nothing>, HostCallKind::leaf},
    {"instancesRespondToSelector:", host_fn<&class_instancesRespondToSelector>},
    {"conformsToProtocol:", host_fn<&class_conformsToProtocol>},
    {"isSubclassOfClass:", host_fn<&NSObject_class_isSubclassOfClass>, HostCallKind::leaf},
    {"instanceMethodForSelector:", host_fn<&NSObject_class_instanceMethodForSelector>},
};

constexpr HostMethod kObjectInstanceMethods[] = {
    {"retain", host_fn<&object_retain>, HostCallKind::leaf},
    {"release", host_fn<&object_release>, HostCallKind::leaf},
    {"autorelease", host_fn<&object_autorelease>, HostCallKind::leaf},
    {"retainCount", host_fn<&object_retainCount>, HostCallKind::leaf},
    {"dealloc", host_fn<&object_dealloc>},
    {"init", host_fn<&return_self>, HostCallKind::leaf},
    {"self", host_fn<&return_self>, HostCallKind::leaf},
    {"finalize", host_fn<&return_self>, HostCallKind::leaf},
    {"hash", host_fn<&object_hash>, HostCallKind::leaf},
    {"isEqual:", host_fn<&object_isEqual>, HostCallKind::leaf},
    {"class", host_fn<&object_class>, HostCallKind::leaf},
    {"superclass", host_fn<&object_superclass>, HostCallKind::leaf},
    {"zone", host_fn<&return_zero>, HostCallKind::leaf},
    {"isProxy", host_fn<&return_no>, HostCallKind::leaf},
    {"isKindOfClass:", host_fn<&NSObject_isKindOfClass>, HostCallKind::leaf},
    {"isMemberOfClass:", host_fn<&NSObject_isMemberOfClass>, HostCallKind::leaf},
    {"respondsToSelector:", host_fn<&NSObject_respondsToSelector>},
    {"conformsToProtocol:", host_fn<&object_conformsToProtocol>},
    {"methodForSelector:", host_fn<&NSObject_methodForSelector>},
    {"performSelector:", host_fn<&NSObject_performSelector>},
    {"performSelector:withObject:", host_fn<&NSObject_performSelector_withObject>},
    {"performSelector:withObject:withObject:", host_fn<&NSObject_performSelector_withObject_withObject>},
    {"copy", host_fn<&NSObject_copy>},
    {"mutableCopy", host_fn<&NSObject_mutableCopy>},
    {"doesNotRecognizeSelector:", host_fn<&NSObject_doesNotRecognizeSelector>, HostCallKind::leaf},
    {"forwardingTargetForSelector:", host_fn<&NSObject_forwardingTargetForSelector>, HostCallKind::leaf},
    {"forwardInvocation:", host_fn<&NSObject_forwardInvocation>},
    {"awakeFromNib", host_fn<&do_nothing>, HostCallKind::leaf},
    {"willChangeValueForKey:", host_fn<&do_nothing>, HostCallKind::leaf},
};

constexpr HostMethod kProxyClassMethods[] = {
    {"alloc", host_fn<&class_alloc>},
    {"allocWithZone:", host_fn<&class_allocWithZone>},
    {"class", host_fn<&return_self>},
    {"self", host_fn<&return_self>},
    {"retain", host_fn<&return_self>},
    {"autorelease", host_fn<&return_self>},
    {"release", host_fn<&do_nothing>},
    {"initialize", host_fn<&do_nothing>},
    {"load", host_fn<&do_nothing>},
    {"instancesRespondToSelector:", host_fn<&class_instancesRespondToSelector>},
    {"conformsToProtocol:", host_fn<&class_conformsToProtocol>},
    // A proxy class answers from its own class methods, as any class does (its instances forward
    // the question: Foundation's category).
    {"respondsToSelector:", host_fn<&NSObject_respondsToSelector>},
};

constexpr HostMethod kProxyInstanceMethods[] = {
    {"retain", host_fn<&object_retain>},
    {"release", host_fn<&object_release>},
    {"autorelease", host_fn<&object_autorelease>},
    {"retainCount", host_fn<&object_retainCount>},
    {"dealloc", host_fn<&object_dealloc>},
    {"self", host_fn<&return_self>},
    {"finalize", host_fn<&return_self>},
    {"hash", host_fn<&object_hash>},
    {"isEqual:", host_fn<&object_isEqual>},
    {"class", host_fn<&object_class>},
    {"superclass", host_fn<&object_superclass>},
    {"zone", host_fn<&return_zero>},
    {"isProxy", host_fn<&return_yes>},
    {"performSelector:", host_fn<&NSObject_performSelector>},
    {"performSelector:withObject:", host_fn<&NSObject_performSelector_withObject>},
    {"performSelector:withObject:withObject:", host_fn<&NSObject_performSelector_withObject_withObject>},
    {"methodSignatureForSelector:", host_fn<&NSProxy_called>},
    {"forwardInvocation:", host_fn<&NSProxy_called>},
};

constexpr HostMethod kPoolClassMethods[] = {
    {"addObject:", host_fn<&NSAutoreleasePool_class_addObject>},
};
constexpr HostMethod kPoolInstanceMethods[] = {
    {"init", host_fn<&NSAutoreleasePool_init>},
    {"drain", host_fn<&NSAutoreleasePool_drain>},
    // Pools nest on each thread: the object joins the innermost, which is the receiver whenever
    // the app sends this to the pool it made last.
    {"addObject:", host_fn<&NSAutoreleasePool_class_addObject>},
    {"release", host_fn<&NSAutoreleasePool_drain>},
    {"retain", host_fn<&NSAutoreleasePool_retain>},
    {"autorelease", host_fn<&NSAutoreleasePool_autorelease>},
};

constexpr HostClassDescriptor kNsobjectClasses[] = {
    {"NSObject", kObjectClassMethods, kObjectInstanceMethods, {}},
    {"NSProxy", kProxyClassMethods, kProxyInstanceMethods, {}},
    {"NSAutoreleasePool", kPoolClassMethods, kPoolInstanceMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> objc_root_classes() { return kNsobjectClasses; }

}  // namespace vh
