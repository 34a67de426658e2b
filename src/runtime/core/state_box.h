// StateBox<T>: one framework's state held through a pointer to a type that only its own module
// knows. The box is made empty and filled on first use by the owner (where T is complete); it
// destroys its value through a deleter captured at that point, so the record holding the box
// never needs T's definition.
#pragma once
#include <utility>

namespace vh {

template <class T>
class StateBox {
 public:
  StateBox() = default;
  StateBox(const StateBox&) = delete;
  StateBox& operator=(const StateBox&) = delete;
  StateBox(StateBox&& o) noexcept : value_(std::exchange(o.value_, nullptr)), drop_(o.drop_) {}
  StateBox& operator=(StateBox&& o) noexcept {
    if (this != &o) {
      reset();
      value_ = std::exchange(o.value_, nullptr);
      drop_ = o.drop_;
    }
    return *this;
  }
  ~StateBox() { reset(); }

  // The value, default-constructed on first use (call only where T is complete).
  T& get() {
    if (!value_) emplace();
    return *value_;
  }
  // Replaces the value with a new one made from the arguments.
  template <class... A>
  T& emplace(A&&... args) {
    reset();
    value_ = new T(std::forward<A>(args)...);
    drop_ = [](T* p) { delete p; };
    return *value_;
  }
  T* get_if() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }
  void reset() {
    if (value_) drop_(std::exchange(value_, nullptr));
  }

 private:
  T* value_ = nullptr;
  void (*drop_)(T*) = nullptr;
};

}  // namespace vh
