// Foundation's numbers: NumberValue, the one host form of every number handed to the app
// (NSNumber, NSDecimalNumber and the numbers other subsystems make), its conversions, text,
// hash and ordering, and the operations that make and read number objects.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// A tagged number; the kind's order is its number.
struct NumberValue {
  enum class Kind : uint8_t { Bool, Int, UInt, Float, Double };
  Kind kind = Kind::Int;
  bool b = false;
  int64_t i = 0;
  uint64_t u = 0;
  float f = 0;
  double d = 0;

  static NumberValue of_bool(bool v) { NumberValue n; n.kind = Kind::Bool; n.b = v; return n; }
  static NumberValue of_int(int64_t v) { NumberValue n; n.kind = Kind::Int; n.i = v; return n; }
  static NumberValue of_uint(uint64_t v) { NumberValue n; n.kind = Kind::UInt; n.u = v; return n; }
  static NumberValue of_float(float v) { NumberValue n; n.kind = Kind::Float; n.f = v; return n; }
  static NumberValue of_double(double v) { NumberValue n; n.kind = Kind::Double; n.d = v; return n; }
  bool is_integer() const { return kind == Kind::Bool || kind == Kind::Int || kind == Kind::UInt; }
};
VH_HOST_STATE_ACCESSORS(NumberValue, nsnumber)

// The double conversion: nearest double of integers, the exact widening of a float.
double ns_number_to_double(const NumberValue& v);
// The integer conversion: integers' 64 bits unchanged, floats truncated toward zero with
// saturation (NaN gives 0).
int64_t ns_number_to_int64(const NumberValue& v);
// -1, 0 or 1: integer kinds by mathematical value, any float kind by the double conversions
// (a NaN on either side orders as same).
int32_t ns_number_compare(const NumberValue& a, const NumberValue& b);
// Equality by the same rules (NaN equals nothing).
bool ns_number_equal(const NumberValue& a, const NumberValue& b);
// The hash of the double conversion: its integer value when integral and below 1e18 in
// magnitude, else its bit pattern folded; numbers that are equal hash alike.
uint32_t ns_number_hash(const NumberValue& v);
// The text of the number (description and stringValue).
std::string ns_number_text(const NumberValue& v);
// The text of a double like C's %g with precision P (1 to 65536), except that -0 gives "0" and
// the choice of form is made from the exact, unrounded value.
std::string ns_number_format_double(double x, uint32_t precision);

// A new NSNumber (class NSNumber exactly) with the value, autoreleased.
GuestAddr ns_number_new_autoreleased(Environment& env, const NumberValue& value);
// The number value of an object: its number state, or a string's text read as a double; nil and
// other objects give nothing.
std::optional<NumberValue> ns_number_value_of(Environment& env, GuestAddr obj);

std::span<const HostClassDescriptor> foundation_number_classes();

}  // namespace vh
