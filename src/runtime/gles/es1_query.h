// Answers from the OpenGL ES 1.1 state to the generic query and capability calls, and the
// conversions of the four glGet forms.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace vh {

struct Es1State;

// A typed query answer: integers (signed 32-bit), floats, or colour floats that the integer query
// scales to the full integer range. None: the state has no answer for the pname.
struct Es1QueryAnswer {
  enum class Kind : uint8_t { none, integer, floating, normalized };
  Kind kind = Kind::none;
  uint8_t count = 0;
  std::array<uint32_t, 16> values{};  // bit patterns: int32 for integers, float otherwise

  static Es1QueryAnswer ints(std::initializer_list<int32_t> v);
  static Es1QueryAnswer floats(std::initializer_list<float> v, Kind kind = Kind::floating);
  void push_float(float f);
  void push_int(int32_t v);
};

// The flag of a 1.1 capability, nothing for a cap the state does not hold. active_unit is the server
// active texture unit.
std::optional<bool> gl_es1_capability(const Es1State& s, uint32_t cap, uint32_t active_unit);
// The 1.1 parameters and capabilities the state answers.
Es1QueryAnswer gl_es1_get_parameter(const Es1State& s, uint32_t pname, uint32_t active_unit);

enum class Es1CapabilitySet : uint8_t { not_handled, handled, refused };
// glEnable / glDisable of a 1.1 capability; refused (GL_INVALID_ENUM, nothing changed) for the
// client-array tokens.
Es1CapabilitySet gl_es1_set_capability(Es1State& s, uint32_t cap, bool on, uint32_t active_unit);

// The four glGet conversions of one answered value.
enum class GlQueryForm : uint8_t { boolean, integer, floating, fixed };
uint32_t gl_query_convert(Es1QueryAnswer::Kind kind, uint32_t value, GlQueryForm form);

// Number of values the host writes for a pname it answers; host_pname is what the host is asked.
uint32_t gl_query_host_count(uint32_t pname);
uint32_t gl_query_host_pname(uint32_t pname);

}  // namespace vh
