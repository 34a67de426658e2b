#include "runtime/foundation/json.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/json_text.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr uint32_t kReadMutableContainers = 1;
constexpr uint32_t kReadMutableLeaves = 2;
constexpr uint32_t kReadAllowFragments = 4;
constexpr uint32_t kWritePretty = 1;

std::string class_name_of(Environment& env, GuestAddr obj) {
  return std::string(objc_class_name(objc_runtime(env), env_cpu(env).memory().read_u32(obj)));
}

GuestAddr new_number(Environment& env, const NumberValue& v) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSNumber"));
  objc_host_object_insert_nsnumber(objc_runtime(env), obj, v);
  return obj;
}

// A new guest object (+1) for the parsed value.
GuestAddr json_value_to_object(Environment& env, const JsonValue& v, uint32_t options) {
  switch (v.kind) {
    case JsonValue::Kind::Null:
      return objc_retain(env, objc_send_class_message(env, "NSNull", "null", {}).first);
    case JsonValue::Kind::Bool: return new_number(env, NumberValue::of_bool(v.b));
    case JsonValue::Kind::Int: return new_number(env, NumberValue::of_int(v.i));
    case JsonValue::Kind::Float: return new_number(env, NumberValue::of_double(v.d));
    case JsonValue::Kind::String:
      return options & kReadMutableLeaves ? ns_string_mutable_from_utf8(env, v.s) : ns_string_from_utf8(env, v.s);
    case JsonValue::Kind::Array: {
      std::vector<GuestAddr> ids;
      ids.reserve(v.items.size());
      for (const JsonValue& item : v.items) ids.push_back(json_value_to_object(env, item, options));
      GuestAddr cls = objc_class_by_name(env, options & kReadMutableContainers ? "NSMutableArray" : "NSArray");
      GuestAddr array = ns_array_new_with_objects(env, cls, ids);
      for (GuestAddr id : ids) objc_release(env, id);
      return array;
    }
    case JsonValue::Kind::Object: {
      std::vector<NsPair> pairs;
      pairs.reserve(v.keys.size());
      for (size_t k = 0; k < v.keys.size(); ++k) {
        pairs.emplace_back(ns_string_from_utf8(env, v.keys[k]), json_value_to_object(env, v.items[k], options));
      }
      GuestAddr cls =
          objc_class_by_name(env, options & kReadMutableContainers ? "NSMutableDictionary" : "NSDictionary");
      GuestAddr dict = ns_dictionary_new_with_pairs(env, cls, pairs);
      for (auto [key, value] : pairs) {
        objc_release(env, key);
        objc_release(env, value);
      }
      return dict;
    }
  }
  return 0;
}

GuestAddr json_read_bytes(Environment& env, std::span<const uint8_t> bytes, uint32_t options, GuestAddr error_out) {
  auto parsed = json_parse(bytes, options & kReadAllowFragments);
  if (auto* message = std::get_if<std::string>(&parsed)) {
    if (error_out) {
      env_cpu(env).memory().write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 3840, *message));
    }
    return 0;
  }
  return objc_autorelease(env, json_value_to_object(env, std::get<JsonValue>(parsed), options));
}

GuestAddr NSJSONSerialization_JSONObjectWithData(Environment& env, GuestAddr, GuestAddr, GuestAddr data,
                                                 uint32_t options, GuestAddr error_out) {
  if (!data) objc_raise_exception(env, "NSInvalidArgumentException", "data parameter is nil");
  std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  return json_read_bytes(env, bytes, options, error_out);
}

GuestAddr NSJSONSerialization_JSONObjectWithStream(Environment& env, GuestAddr, GuestAddr, GuestAddr stream,
                                                   uint32_t options, GuestAddr error_out) {
  return json_read_bytes(env, ns_stream_read_all(env, stream), options, error_out);
}

struct JsonWriter {
  Environment& env;
  bool pretty = false;
  std::string out;
  std::string error;            // the exception reason of the first failure

  bool fail(std::string reason) {
    error = std::move(reason);
    return false;
  }
  void newline_indent(uint32_t level) {
    if (!pretty) return;
    out += '\n';
    out.append(size_t(level) * 2, ' ');
  }
  bool write_number(GuestAddr obj) {
    std::optional<NumberValue> v = ns_number_value_of(env, obj);
    if (!v) return fail("Invalid type in JSON write (NSNumber)");
    double d = 0;
    switch (v->kind) {
      case NumberValue::Kind::Bool: out += v->b ? "true" : "false"; return true;
      case NumberValue::Kind::Int: out += std::to_string(v->i); return true;
      case NumberValue::Kind::UInt: out += std::to_string(v->u); return true;
      case NumberValue::Kind::Float: d = double(v->f); break;
      case NumberValue::Kind::Double: d = v->d; break;
    }
    if (std::isnan(d)) return fail("Invalid number value (NaN) in JSON write");
    if (std::isinf(d)) return fail("Invalid number value (inf) in JSON write");
    out += json_double_text(d);
    return true;
  }

  // The text would pass what the guest could hold (a graph whose shared members are written
  // again at each of their places): the app stops before the host's memory follows.
  void check_size(uint64_t more = 0) { ns_check_text_size(env, out.size() + more, "NSJSONSerialization"); }

  bool write(GuestAddr obj, uint32_t level) {
    if (objc_is_kind_of_class_named(env, obj, "NSString")) {
      std::string text = ns_string_to_utf8(env, obj);
      check_size(text.size());
      json_write_string(text, out);
      check_size();
      return true;
    }
    if (objc_is_kind_of_class_named(env, obj, "NSNumber")) return write_number(obj);
    if (objc_is_kind_of_class_named(env, obj, "NSNull")) {
      out += "null";
      return true;
    }
    if (objc_is_kind_of_class_named(env, obj, "NSArray")) {
      // No depth limit of its own: a chain too deep, or an array that holds itself, stops on the
      // host's one nesting bound, as the phone's stack overflows.
      HostNestingLevel nesting(env);
      out += '[';
      std::vector<GuestAddr> items = ns_array_to_vec(env, obj);
      for (size_t k = 0; k < items.size(); ++k) {
        if (k) out += ',';
        newline_indent(level + 1);
        if (!write(items[k], level + 1)) return false;
      }
      if (!items.empty()) newline_indent(level);
      out += ']';
      check_size();
      return true;
    }
    if (objc_is_kind_of_class_named(env, obj, "NSDictionary")) {
      HostNestingLevel nesting(env);
      out += '{';
      std::vector<NsPair> pairs = ns_dictionary_keys(env, obj);
      for (size_t k = 0; k < pairs.size(); ++k) {
        if (!objc_is_kind_of_class_named(env, pairs[k].first, "NSString")) {
          return fail("Invalid (non-string) key in JSON dictionary");
        }
        if (k) out += ',';
        newline_indent(level + 1);
        std::string key = ns_string_to_utf8(env, pairs[k].first);
        check_size(key.size());
        json_write_string(key, out);
        out += pretty ? " : " : ":";
        if (!write(pairs[k].second, level + 1)) return false;
      }
      if (!pairs.empty()) newline_indent(level);
      out += '}';
      check_size();
      return true;
    }
    return fail("Invalid type in JSON write (" + (obj ? class_name_of(env, obj) : std::string("nil")) + ")");
  }
};

bool is_container(Environment& env, GuestAddr obj) {
  return objc_is_kind_of_class_named(env, obj, "NSArray") || objc_is_kind_of_class_named(env, obj, "NSDictionary");
}

GuestAddr NSJSONSerialization_dataWithJSONObject(Environment& env, GuestAddr, GuestAddr, GuestAddr obj,
                                                 uint32_t options, GuestAddr) {
  if (!obj || !is_container(env, obj)) {
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "Invalid top-level type in JSON write (" + (obj ? class_name_of(env, obj) : "nil") + ")");
  }
  JsonWriter writer{env, (options & kWritePretty) != 0, {}, {}};
  if (!writer.write(obj, 0)) objc_raise_exception(env, "NSInvalidArgumentException", writer.error);
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(writer.out.data()), writer.out.size());
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
}

// The text dataWithJSONObject:options:error: makes (raising as it does), written to an open
// stream: the count of bytes, or 0 with a write error when the stream takes fewer.
int32_t NSJSONSerialization_writeJSONObject(Environment& env, GuestAddr cls, GuestAddr, GuestAddr obj,
                                            GuestAddr stream, uint32_t options, GuestAddr error_out) {
  GuestAddr data = NSJSONSerialization_dataWithJSONObject(env, cls, 0, obj, options, 0);
  int64_t written = ns_stream_write_all(env, stream, ns_data_bytes(env, data));
  if (written >= 0) return int32_t(written);
  if (error_out) env_memory(env).write_u32(error_out, ns_stream_write_error(env, stream));
  return 0;
}

bool NSJSONSerialization_isValidJSONObject(Environment& env, GuestAddr, GuestAddr, GuestAddr obj) {
  if (!obj || !is_container(env, obj)) return false;
  JsonWriter writer{env, false, {}, {}};
  return writer.write(obj, 0);
}

constexpr HostMethod kJsonClassMethods[] = {
    {"JSONObjectWithData:options:error:", host_fn<&NSJSONSerialization_JSONObjectWithData>},
    {"JSONObjectWithStream:options:error:", host_fn<&NSJSONSerialization_JSONObjectWithStream>},
    {"dataWithJSONObject:options:error:", host_fn<&NSJSONSerialization_dataWithJSONObject>},
    {"isValidJSONObject:", host_fn<&NSJSONSerialization_isValidJSONObject>},
    {"writeJSONObject:toStream:options:error:", host_fn<&NSJSONSerialization_writeJSONObject>},
};
constexpr HostClassDescriptor kJsonClasses[] = {
    {"NSJSONSerialization", kJsonClassMethods, {}, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_json_classes() { return kJsonClasses; }

}  // namespace vh
