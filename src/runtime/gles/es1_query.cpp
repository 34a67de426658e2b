// The OpenGL ES 1.1 capabilities and parameters answered from the state record, and the conversions
// that the glGet forms apply to a typed answer.
#include "runtime/gles/es1_query.h"

#include <bit>
#include <cmath>

#include "runtime/gles/es1_state.h"

namespace vh {

// Answers capability and parameter queries from the emulated state and converts the answers to the
// form the guest asked for. gl_es1_get_parameter tries the capability flags first, then its own
// table, and returns a typed list of raw 32-bit words. gl_query_convert then turns one word at a
// time into the boolean, integer, float or fixed form, using the kind to interpret the bits.
// Setting and reading a capability share one lookup of the flag's address, so both reach the same
// field. An answer of kind none means the state does not hold the pname, and the last two
// functions describe how to ask the host.
Es1QueryAnswer Es1QueryAnswer::ints(std::initializer_list<int32_t> v) {
  Es1QueryAnswer a;
  a.kind = Kind::integer;
  for (int32_t x : v)
    a.push_int(x);
  return a;
}

// The kind changes only the conversion to integers: normalized values are scaled to the full
// range, floating ones are rounded.
Es1QueryAnswer Es1QueryAnswer::floats(std::initializer_list<float> v, Kind kind) {
  Es1QueryAnswer a;
  a.kind = kind;
  for (float x : v)
    a.push_float(x);
  return a;
}

// The float's bits are kept, not its value: 1.0 is stored as 0x3F800000. The array holds 16 words
// and count is not checked, so callers must stay within that; a 4x4 matrix fills it exactly.
void Es1QueryAnswer::push_float(float f) { values[count++] = std::bit_cast<uint32_t>(f); }
void Es1QueryAnswer::push_int(int32_t v) { values[count++] = static_cast<uint32_t>(v); }

namespace {

template <size_t N>
Es1QueryAnswer float_list(const std::array<float, N>& v, Es1QueryAnswer::Kind kind = Es1QueryAnswer::Kind::floating) {
  Es1QueryAnswer a;
  a.kind = kind;
  for (float x : v)
    a.push_float(x);
  return a;
}

// Takes 64 bits so that stack sizes, unsigned names and enums all pass without a cast at the call;
// the low 32 bits are kept.
Es1QueryAnswer integer(int64_t v) { return Es1QueryAnswer::ints({static_cast<int32_t>(v)}); }

// Collects the fields the family has, in the order size, type, stride, and picks one by offset.
// For the normal array, which has no size, 0x807F minus 0x807E is 1 and selects stride. The offset
// must be below the number of flags set.
Es1QueryAnswer array_fields(const Es1ClientArray& a, bool size, bool type, bool stride, uint32_t pname, uint32_t first) {
  // pname - first picks size, type or stride among the fields the pname family has.
  uint32_t i = pname - first;
  int32_t fields[3];
  int n = 0;
  if (size)
    fields[n++] = a.size;
  if (type)
    fields[n++] = static_cast<int32_t>(a.type);
  if (stride)
    fields[n++] = a.stride;
  return integer(fields[i]);
}

// The client array named by an enable token, or null.
const Es1ClientArray* client_array(const Es1State& s, uint32_t cap) {
  switch (cap) {
    case 0x8074: return &s.vertex_array;
    case 0x8075: return &s.normal_array;
    case 0x8076: return &s.color_array;
    // Texture coordinate arrays follow the client active unit, which is separate from the server
    // unit passed to the capability functions.
    case 0x8078: return &s.texcoord_arrays[s.client_active_texture];
    case 0x8B9C: return &s.point_size_array;
    case 0x8844: return &s.matrix_index_array;
    case 0x86AD: return &s.weight_array;
    default: return nullptr;
  }
}

// The flag of a capability that glEnable and glDisable reach, or null.
bool* capability_flag(Es1State& s, uint32_t cap, uint32_t active_unit) {
  switch (cap) {
    case 0x0B10: return &s.point_smooth_enabled;
    case 0x0B20: return &s.line_smooth_enabled;
    case 0x0B50: return &s.lighting_enabled;
    case 0x0B57: return &s.color_material_enabled;
    case 0x0B60: return &s.fog_enabled;
    case 0x0BA1: return &s.normalize_enabled;
    case 0x0BC0: return &s.alpha_test_enabled;
    case 0x0BF2: return &s.color_logic_op_enabled;
    // The mask keeps the index within the eight units whatever number the caller passes.
    case 0x0DE1: return &s.texture_2d_enabled[active_unit & 7];
    case 0x803A: return &s.rescale_normal_enabled;
    case 0x809D: return &s.multisample_enabled;
    case 0x809F: return &s.sample_alpha_to_one_enabled;
    case 0x8840: return &s.matrix_palette_enabled;
    case 0x8861: return &s.point_sprite_enabled;
    default: break;
  }
  // Clip planes and lights use consecutive tokens, so the offset is the index: 0x3002 is plane 2
  // and 0x4007 is light 7.
  if (cap >= 0x3000 && cap <= 0x3005)
    return &s.clip_plane_enabled[cap - 0x3000];
  if (cap >= 0x4000 && cap <= 0x4007)
    return &s.light_enabled[cap - 0x4000];
  return nullptr;
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN has no integer value and is
// answered as 0 before the conversion.
int32_t round_saturate(double v) {
  if (std::isnan(v))
    return 0;
  return es1_saturate_to_int(std::round(v));
}

}  // namespace

std::optional<bool> gl_es1_capability(const Es1State& s, uint32_t cap, uint32_t active_unit) {
  if (const Es1ClientArray* a = client_array(s, cap))
    return a->enabled;
  // The cast only lets the reader share the lookup with the setter; nothing is written through the
  // pointer here.
  if (const bool* flag = capability_flag(const_cast<Es1State&>(s), cap, active_unit))
    return *flag;
  return std::nullopt;
}

Es1CapabilitySet gl_es1_set_capability(Es1State& s, uint32_t cap, bool on, uint32_t active_unit) {
  switch (cap) {
    // These tokens are readable as capabilities but are not switched here, so they are turned away
    // before the flag lookup.
    case 0x8074: case 0x8075: case 0x8076: case 0x8078: case 0x8B9C:
      return Es1CapabilitySet::refused;
    default: break;
  }
  bool* flag = capability_flag(s, cap, active_unit);
  if (flag == nullptr)
    return Es1CapabilitySet::not_handled;
  *flag = on;
  // Enabling colour material copies the current colour into the ambient and diffuse material at
  // once, also when it was already on. Disabling leaves the material with the values it last had.
  if (cap == 0x0B57 && on) {
    s.material_ambient = s.current_color;
    s.material_diffuse = s.current_color;
  }
  return Es1CapabilitySet::handled;
}

Es1QueryAnswer gl_es1_get_parameter(const Es1State& s, uint32_t pname, uint32_t active_unit) {
  using Kind = Es1QueryAnswer::Kind;
  if (std::optional<bool> cap = gl_es1_capability(s, pname, active_unit))
    return integer(*cap ? 1 : 0);
  // Current coordinates and texture matrices use the server unit, while the array queries through
  // tc use the client unit.
  uint32_t u = active_unit & 7;
  const Es1ClientArray& tc = s.texcoord_arrays[s.client_active_texture];
  switch (pname) {
    case 0x0B00: return float_list(s.current_color, Kind::normalized);
    case 0x0B02: return float_list(s.current_normal);
    case 0x0B03: return float_list(s.current_texcoords[u]);
    case 0x0B11: return Es1QueryAnswer::floats({s.point_size});
    case 0x0B12: return Es1QueryAnswer::floats({1.0f, 511.0f});
    case 0x0B52: return integer(s.light_model_two_side ? 1 : 0);
    case 0x0B53: return float_list(s.light_model_ambient, Kind::normalized);
    case 0x0B54: return integer(s.shade_model);
    case 0x0B62: return Es1QueryAnswer::floats({s.fog_density});
    case 0x0B63: return Es1QueryAnswer::floats({s.fog_start});
    case 0x0B64: return Es1QueryAnswer::floats({s.fog_end});
    case 0x0B65: return integer(s.fog_mode);
    case 0x0B66: return float_list(s.fog_color, Kind::normalized);
    case 0x0BA0: return integer(s.matrix_mode);
    // The depth is the number of matrices on the stack, so a stack with a single matrix answers 1.
    case 0x0BA3: return integer(static_cast<int64_t>(s.modelview_stack.size()));
    case 0x0BA4: return integer(static_cast<int64_t>(s.projection_stack.size()));
    case 0x0BA5: return integer(static_cast<int64_t>(s.texture_stacks[u].size()));
    case 0x0BA6: return float_list(es1_top(s.modelview_stack));
    case 0x0BA7: return float_list(es1_top(s.projection_stack));
    case 0x0BA8: return float_list(es1_top(s.texture_stacks[u]));
    case 0x0BC1: return integer(s.alpha_func);
    case 0x0BC2: return Es1QueryAnswer::floats({s.alpha_ref}, Kind::normalized);
    case 0x0BF0: return integer(s.logic_op);
    case 0x0C50: case 0x0C51: case 0x0C52: case 0x0C54: {
      auto it = s.hints.find(pname);
      // A hint that was never set is answered with 0x1100.
      return integer(it == s.hints.end() ? 0x1100 : it->second);
    }
    case 0x0D31: case 0x84E2: return integer(8);
    case 0x0D32: return integer(6);
    case 0x0D36: case 0x0D38: case 0x0D39: return integer(16);
    case 0x807A: case 0x807B: case 0x807C: return array_fields(s.vertex_array, true, true, true, pname, 0x807A);
    case 0x807E: case 0x807F: return array_fields(s.normal_array, false, true, true, pname, 0x807E);
    case 0x8081: case 0x8082: case 0x8083: return array_fields(s.color_array, true, true, true, pname, 0x8081);
    case 0x8088: case 0x8089: case 0x808A: return array_fields(tc, true, true, true, pname, 0x8088);
    case 0x8126: return Es1QueryAnswer::floats({s.point_size_min});
    case 0x8127: return Es1QueryAnswer::floats({s.point_size_max});
    case 0x8128: return Es1QueryAnswer::floats({s.point_fade_threshold_size});
    case 0x8129: return float_list(s.point_distance_attenuation);
    // The state keeps a zero-based index, so client unit 2 is answered as 0x84C2.
    case 0x84E1: return integer(0x84C0 + s.client_active_texture);
    case 0x86A4: return integer(4);
    case 0x8842: return integer(11);
    case 0x8843: return integer(s.current_palette_matrix);
    case 0x8896: return integer(s.vertex_array.buffer);
    case 0x8897: return integer(s.normal_array.buffer);
    case 0x8898: return integer(s.color_array.buffer);
    case 0x889A: return integer(tc.buffer);
    case 0x898A: return integer(s.point_size_array.type);
    case 0x898B: return integer(s.point_size_array.stride);
    case 0x8B9F: return integer(s.point_size_array.buffer);
    // An empty answer has kind none and count 0, telling the caller that this state has nothing
    // for the pname.
    default: return {};
  }
}

// The word is viewed both as an integer and as a float, and only the view that fits the kind is
// used.
uint32_t gl_query_convert(Es1QueryAnswer::Kind kind, uint32_t value, GlQueryForm form) {
  bool is_int = kind == Es1QueryAnswer::Kind::integer;
  int32_t i = static_cast<int32_t>(value);
  float f = std::bit_cast<float>(value);
  switch (form) {
    // NaN counts as true, as does any nonzero value.
    case GlQueryForm::boolean: return is_int ? (i != 0) : (f != 0.0f || std::isnan(f)) ? 1u : 0u;
    case GlQueryForm::floating: return is_int ? std::bit_cast<uint32_t>(static_cast<float>(i)) : value;
    // Fixed values have 16 fractional bits, so the integer 3 becomes 0x00030000.
    case GlQueryForm::fixed: return is_int ? value << 16 : static_cast<uint32_t>(es1_float_to_fixed(f));
    case GlQueryForm::integer:
      if (is_int)
        return value;
      if (kind == Es1QueryAnswer::Kind::normalized) {
        if (std::isnan(f))
          return 0;
        // Clamping comes before scaling, in double precision because a float cannot hold
        // 2147483647 exactly. Thus 1.0 gives 2147483647, 0.5 gives 1073741824 and -1.0 gives
        // -2147483647.
        double c = std::fmax(-1.0, std::fmin(1.0, static_cast<double>(f)));
        return static_cast<uint32_t>(round_saturate(c * 2147483647.0));
      }
      return static_cast<uint32_t>(round_saturate(static_cast<double>(f)));
  }
  return 0;
}

// Look the count up with the pname before it is mapped: 0x0B12 gives 2, but its host replacement
// 0x846D would fall to the default of 1.
uint32_t gl_query_host_count(uint32_t pname) {
  switch (pname) {
    case 0x0B12: case 0x0B22: case 0x0B70: case 0x846E: return 2;
    case 0x0BA2: case 0x0C10: case 0x0C22: case 0x0C23: case 0x8005: return 4;
    default: return 1;
  }
}

// Two pnames are asked of the host under another token; the rest pass unchanged.
uint32_t gl_query_host_pname(uint32_t pname) {
  if (pname == 0x0B12)
    return 0x846D;
  if (pname == 0x0B22)
    return 0x846E;
  return pname;
}

}  // namespace vh
