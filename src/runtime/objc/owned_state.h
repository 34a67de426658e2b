// Host states that own guest objects: the lookup that gives an object its default state, and the
// dealloc that releases what the state owns.
//
//   GkScoreState& s = objc_host_object_get_or_insert<GkScoreState>(objc_runtime(env), self);
//   {"dealloc", host_fn<&objc_dealloc_releasing<GkScoreState, &GkScoreState::category, &GkScoreState::date>>}
#pragma once
#include <type_traits>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// The object's state of type T; a default one replaces none or a state of another type.
template <class T>
T& objc_host_object_get_or_insert(ObjcRuntime& rt, GuestAddr obj) {
  if (T* s = objc_host_object_get<T>(rt, obj)) return *s;
  return objc_host_object_insert<T>(rt, obj, T{});
}

// Plain property methods over one field of the object's state S (made with its defaults when
// absent): the getter answers the field, the setter stores the argument.
//   {"timeScope", host_fn<&objc_state_get<GkLeaderboardState, &GkLeaderboardState::time_scope>>}
template <class S, auto Field>
auto objc_state_get(Environment& env, GuestAddr self, GuestAddr) {
  return objc_host_object_get_or_insert<S>(objc_runtime(env), self).*Field;
}
template <class S, auto Field>
void objc_state_set(Environment& env, GuestAddr self, GuestAddr,
                    std::remove_cvref_t<decltype(std::declval<S&>().*Field)> value) {
  objc_host_object_get_or_insert<S>(objc_runtime(env), self).*Field = value;
}

// A dealloc: when the object has a state S, releases the objects of the fields in their order;
// then the final release, which drops the state with the object.
template <class S, GuestAddr S::*... Fields>
void objc_dealloc_releasing(Environment& env, GuestAddr self, GuestAddr) {
  if (S* s = objc_host_object_get<S>(objc_runtime(env), self)) {
    const GuestAddr owned[] = {(s->*Fields)...};
    for (GuestAddr obj : owned) objc_release(env, obj);
  }
  objc_free_object(env, self);
}

}  // namespace vh
