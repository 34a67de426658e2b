#include "runtime/foundation/predicate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/format.h"
#include "runtime/libc/numconv.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// ---- format arguments

// The arguments of one parse: the guest's variable arguments or an array's elements. Every %@
// object is retained and listed, so a failed parse can give the references back.
class ArgumentSource final : public PredicateParseContext {
 public:
  ArgumentSource(Environment& env, std::vector<GuestAddr>& retained, GuestVarArgs* va, std::vector<GuestAddr> items)
      : env_(env), retained_(retained), va_(va), items_(std::move(items)) {}

  std::optional<double> read_number(std::string_view text) override {
    FloatPrefix p = libc_parse_float_prefix(text);
    if (p.used != text.size()) return std::nullopt;
    return p.value;
  }

  PredicateExpression argument(char32_t c) override {
    PredicateExpression e;
    if (va_) return from_words(c);
    bool exhausted = next_ >= items_.size();
    GuestAddr item = exhausted ? 0 : items_[next_++];
    switch (c) {
      case '@':
        return object(item);
      case 'K':
        e.tag = PredicateExpression::KeyPath;
        e.text = item ? ns_string_to_utf8(env_, item) : std::string();
        return e;
      case 'e':
      case 'f':
      case 'g':
        return number(numeric(item));
      case 's': {
        double v = numeric(item);
        return text_at(GuestAddr(uint32_t(saturate(v))));
      }
      case 'c': {
        double v = numeric(item);
        return number(v >= 9223372036854775808.0 ? 255 : double(uint8_t(saturate(v))));
      }
      case 'u':
      case 'x':
      case 'X':
        return number(double(uint32_t(saturate(numeric(item)))));
      default:
        return number(double(int32_t(uint32_t(saturate(numeric(item))))));
    }
  }

 private:
  PredicateExpression from_words(char32_t c) {
    PredicateExpression e;
    switch (c) {
      case '@':
        return object(va_->next_u32());
      case 'K': {
        GuestAddr s = va_->next_u32();
        e.tag = PredicateExpression::KeyPath;
        e.text = s ? ns_string_to_utf8(env_, s) : std::string();
        return e;
      }
      case 'e':
      case 'f':
      case 'g':
        return number(va_->next_f64());
      case 's':
        return text_at(va_->next_u32());
      case 'c':
        return number(double(va_->next_u32() & 0xFF));
      case 'u':
      case 'x':
      case 'X':
        return number(double(va_->next_u32()));
      default:
        return number(double(va_->next_i32()));
    }
  }
  PredicateExpression object(GuestAddr obj) {
    if (obj) objc_retain(env_, obj);
    retained_.push_back(obj);
    PredicateExpression e;
    e.tag = PredicateExpression::Object;
    e.object = obj;
    return e;
  }
  static PredicateExpression number(double v) {
    PredicateExpression e;
    e.tag = PredicateExpression::Number;
    e.number = v;
    return e;
  }
  PredicateExpression text_at(GuestAddr at) {
    PredicateExpression e;
    e.tag = PredicateExpression::String;
    if (at) e.text = env_cpu(env_).memory().read_cstring(at);
    return e;
  }
  double numeric(GuestAddr obj) {
    std::optional<NumberValue> v = obj ? ns_number_value_of(env_, obj) : std::nullopt;
    return v ? ns_number_to_double(*v) : 0.0;
  }
  static int64_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(v);
  }

  Environment& env_;
  std::vector<GuestAddr>& retained_;
  GuestVarArgs* va_;
  std::vector<GuestAddr> items_;
  size_t next_ = 0;
};

GuestAddr make_predicate(Environment& env, GuestAddr receiver, GuestAddr format, GuestVarArgs* va,
                         std::vector<GuestAddr> items) {
  std::string text = format ? ns_string_to_utf8(env, format) : std::string();
  std::vector<GuestAddr> retained;
  ArgumentSource source(env, retained, va, std::move(items));
  PredicateParseResult r = ns_predicate_parse(text, source);
  if (!r.node) {
    for (GuestAddr o : retained)
      if (o) objc_release(env, o);
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "Unable to parse the format string \"" + text + "\": " + r.error);
  }
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, receiver));
  objc_host_object_insert_nspredicate(objc_runtime(env), obj, NsPredicateState{std::move(retained), std::move(*r.node)});
  return objc_autorelease(env, obj);
}

// ---- values

struct Value {
  enum Tag : uint8_t { Nil, Number, String, Object, List };
  Tag tag = Nil;
  double number = 0;
  std::string text;
  GuestAddr object = 0;
  std::vector<Value> items;
};

struct Evaluation {
  Environment& env;
  std::string_view method;
  uint64_t value_bytes = 0;  // host bytes of the value being made from an object
};

// A value made from a graph whose shared members come again at each of their places could pass
// what the guest could hold: the app stops before the host's memory follows.
void count_value(Evaluation& ev, uint64_t bytes) {
  ev.value_bytes += sizeof(Value) + bytes;
  env_check_growth(ev.env, ev.value_bytes, "NSPredicate: a value");
}

Value value_of_object(Evaluation& ev, GuestAddr obj) {
  Environment& env = ev.env;
  Value v;
  if (!obj || objc_is_kind_of_class_named(env, obj, "NSNull")) return v;
  if (objc_is_kind_of_class_named(env, obj, "NSString")) {
    v.tag = Value::String;
    v.text = ns_string_to_utf8(env, obj);
    count_value(ev, v.text.size());
    return v;
  }
  if (objc_is_kind_of_class_named(env, obj, "NSNumber")) {
    std::optional<NumberValue> n = ns_number_value_of(env, obj);
    v.tag = Value::Number;
    v.number = n ? ns_number_to_double(*n) : 0.0;
    return v;
  }
  bool array = objc_is_kind_of_class_named(env, obj, "NSArray");
  if (array || objc_is_kind_of_class_named(env, obj, "NSSet")) {
    HostNestingLevel level(env);  // arrays and sets nested in each other (or themselves) stop on the host's bound
    std::vector<GuestAddr> members = array ? ns_array_to_vec(env, obj) : ns_set_to_vec(env, obj);
    v.tag = Value::List;
    count_value(ev, members.size() * sizeof(Value));
    for (GuestAddr m : members) v.items.push_back(value_of_object(ev, m));
    return v;
  }
  v.tag = Value::Object;
  v.object = obj;
  return v;
}

Value value_of(Evaluation& ev, const PredicateExpression& e, GuestAddr obj) {
  Value v;
  ev.value_bytes = 0;  // each value is counted by itself
  switch (e.tag) {
    case PredicateExpression::Self:
      return value_of_object(ev, obj);
    case PredicateExpression::KeyPath: {
      if (!obj) return v;
      GuestAddr path = objc_autorelease(ev.env, ns_string_from_utf8(ev.env, e.text));
      GuestAddr answer =
          objc_send_message(ev.env, obj, objc_intern_selector(ev.env, "valueForKeyPath:"), {path}).first;
      return value_of_object(ev, answer);
    }
    case PredicateExpression::Object:
      return value_of_object(ev, e.object);
    case PredicateExpression::String:
      v.tag = Value::String;
      v.text = e.text;
      return v;
    case PredicateExpression::Number:
      v.tag = Value::Number;
      v.number = e.number;
      return v;
    case PredicateExpression::Boolean:
      v.tag = Value::Number;
      v.number = e.boolean ? 1 : 0;
      return v;
    case PredicateExpression::Nil:
      return v;
    case PredicateExpression::Aggregate:
      v.tag = Value::List;
      for (const PredicateExpression& item : e.items) v.items.push_back(value_of(ev, item, obj));
      return v;
  }
  return v;
}

struct Options {
  bool c = false, d = false;
  std::string fold(const std::string& s) const { return c || d ? predicate_fold(s, c, d) : s; }
};

bool equal(Evaluation& ev, const Value& a, const Value& b, const Options& o) {
  if (a.tag != b.tag) return false;
  switch (a.tag) {
    case Value::Nil:
      return true;
    case Value::Number:
      return a.number == b.number;
    case Value::String:
      return o.fold(a.text) == o.fold(b.text);
    case Value::Object:
      return (objc_send_message(ev.env, a.object, objc_intern_selector(ev.env, "isEqual:"), {b.object}).first & 0xFF) != 0;
    case Value::List:
      if (a.items.size() != b.items.size()) return false;
      for (size_t i = 0; i < a.items.size(); i++)
        if (!equal(ev, a.items[i], b.items[i], o)) return false;
      return true;
  }
  return false;
}

enum class Order { Less, Same, Greater, Unordered };

Order order(const Value& a, const Value& b, const Options& o) {
  if (a.tag == Value::Number && b.tag == Value::Number) {
    if (std::isnan(a.number) || std::isnan(b.number)) return Order::Unordered;
    return a.number < b.number ? Order::Less : a.number > b.number ? Order::Greater : Order::Same;
  }
  if (a.tag == Value::String && b.tag == Value::String) {
    int c = o.fold(a.text).compare(o.fold(b.text));
    return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Same;
  }
  return Order::Unordered;
}

bool any_equal(Evaluation& ev, const Value& list, const Value& v, const Options& o) {
  for (const Value& item : list.items)
    if (equal(ev, item, v, o)) return true;
  return false;
}

bool apply(Evaluation& ev, PredicateOperator op, const Value& l, const Value& r, const Options& o) {
  bool strings = l.tag == Value::String && r.tag == Value::String;
  switch (op) {
    case PredicateOperator::Equal:
      return equal(ev, l, r, o);
    case PredicateOperator::NotEqual:
      return !equal(ev, l, r, o);
    case PredicateOperator::Less:
      return order(l, r, o) == Order::Less;
    case PredicateOperator::LessOrEqual: {
      Order x = order(l, r, o);
      return x == Order::Less || x == Order::Same;
    }
    case PredicateOperator::Greater:
      return order(l, r, o) == Order::Greater;
    case PredicateOperator::GreaterOrEqual: {
      Order x = order(l, r, o);
      return x == Order::Greater || x == Order::Same;
    }
    case PredicateOperator::BeginsWith:
      return strings && o.fold(l.text).starts_with(o.fold(r.text));
    case PredicateOperator::EndsWith:
      return strings && o.fold(l.text).ends_with(o.fold(r.text));
    case PredicateOperator::Contains:
      if (strings) return o.fold(l.text).find(o.fold(r.text)) != std::string::npos;
      return l.tag == Value::List && any_equal(ev, l, r, o);
    case PredicateOperator::Like:
      return strings && predicate_like_match(o.fold(l.text), o.fold(r.text));
    case PredicateOperator::Matches:
      return strings && predicate_like_match(o.fold(l.text), predicate_matches_pattern(o.fold(r.text)));
    case PredicateOperator::In:
      if (r.tag == Value::String) return l.tag == Value::String && o.fold(r.text).find(o.fold(l.text)) != std::string::npos;
      return r.tag == Value::List && any_equal(ev, r, l, o);
    case PredicateOperator::Between: {
      if (r.tag != Value::List || r.items.size() != 2) return false;
      Order lo = order(l, r.items[0], o), hi = order(l, r.items[1], o);
      return (lo == Order::Same || lo == Order::Greater) && (hi == Order::Less || hi == Order::Same);
    }
  }
  return false;
}

bool evaluate(Evaluation& ev, const PredicateNode& n, GuestAddr obj) {
  switch (n.tag) {
    case PredicateNode::True:
      return true;
    case PredicateNode::False:
      return false;
    case PredicateNode::Not:
      return !evaluate(ev, n.children.front(), obj);
    case PredicateNode::And:
      for (const PredicateNode& c : n.children)
        if (!evaluate(ev, c, obj)) return false;
      return true;
    case PredicateNode::Or:
      for (const PredicateNode& c : n.children)
        if (evaluate(ev, c, obj)) return true;
      return false;
    case PredicateNode::Comparison:
      break;
  }
  Value l = value_of(ev, n.left, obj);
  Value r = value_of(ev, n.right, obj);
  Options o{n.case_insensitive, n.diacritic_insensitive};
  if (n.modifier == 0 || l.tag != Value::List) return apply(ev, n.op, l, r, o);
  for (const Value& item : l.items) {
    bool ok = apply(ev, n.op, item, r, o);
    if (n.modifier == 1 && ok) return true;
    if (n.modifier == 2 && !ok) return false;
  }
  return n.modifier == 2;
}

// ---- printing

std::string print_expression(Environment& env, const PredicateExpression& e) {
  switch (e.tag) {
    case PredicateExpression::Self:
      return "SELF";
    case PredicateExpression::KeyPath:
      return e.text;
    case PredicateExpression::Nil:
      return "nil";
    case PredicateExpression::Boolean:
      return e.boolean ? "1" : "0";
    case PredicateExpression::String:
      return predicate_quote(e.text);
    case PredicateExpression::Number:
      return predicate_number_text(e.number);
    case PredicateExpression::Object: {
      if (!e.object) return "nil";
      GuestAddr d = objc_send_message(env, e.object, objc_intern_selector(env, "description")).first;
      std::string text = d ? ns_string_to_utf8(env, d) : std::string();
      return objc_is_kind_of_class_named(env, e.object, "NSString") ? predicate_quote(text) : text;
    }
    case PredicateExpression::Aggregate: {
      std::string out = "{";
      for (size_t i = 0; i < e.items.size(); i++) out += (i ? ", " : "") + print_expression(env, e.items[i]);
      return out + "}";
    }
  }
  return {};
}

std::string print_node(Environment& env, const PredicateNode& n) {
  switch (n.tag) {
    case PredicateNode::True:
      return "TRUEPREDICATE";
    case PredicateNode::False:
      return "FALSEPREDICATE";
    case PredicateNode::Not:
      return "NOT " + print_node(env, n.children.front());
    case PredicateNode::And:
    case PredicateNode::Or: {
      std::string out;
      for (size_t i = 0; i < n.children.size(); i++)
        out += (i ? (n.tag == PredicateNode::And ? " AND " : " OR ") : "") + print_node(env, n.children[i]);
      return out;
    }
    case PredicateNode::Comparison:
      break;
  }
  std::string out = n.modifier == 1 ? "ANY " : n.modifier == 2 ? "ALL " : "";
  out += print_expression(env, n.left) + " " + kPredicateOperatorNames[uint8_t(n.op)];
  if (n.case_insensitive || n.diacritic_insensitive)
    out += std::string("[") + (n.case_insensitive ? "c" : "") + (n.diacritic_insensitive ? "d" : "") + "]";
  return out + " " + print_expression(env, n.right);
}

// ---- methods

// A clone of the predicate's tree: guest code run meanwhile cannot disturb the stored one.
PredicateNode tree_of(Environment& env, GuestAddr predicate) {
  NsPredicateState* s = predicate ? objc_host_object_get_nspredicate(objc_runtime(env), predicate) : nullptr;
  if (!s) env_guest_crash(env, "NSPredicate method on an uninitialised predicate");
  return s->root;
}

GuestAddr NSPredicate_class_withFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format, GuestVarArgs va) {
  return make_predicate(env, self, format, &va, {});
}
GuestAddr NSPredicate_class_withFormatArguments(Environment& env, GuestAddr self, GuestAddr, GuestAddr format,
                                               GuestAddr va_list) {
  GuestVarArgs va = libc_va_list_args(env, va_list);
  return make_predicate(env, self, format, &va, {});
}
GuestAddr NSPredicate_class_withFormatArgumentArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr format,
                                                    GuestAddr array) {
  return make_predicate(env, self, format, nullptr, array ? ns_array_to_vec(env, array) : std::vector<GuestAddr>{});
}
GuestAddr NSPredicate_class_withValue(Environment& env, GuestAddr self, GuestAddr, bool value) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  PredicateNode root;
  root.tag = value ? PredicateNode::True : PredicateNode::False;
  objc_host_object_insert_nspredicate(objc_runtime(env), obj, NsPredicateState{{}, std::move(root)});
  return objc_autorelease(env, obj);
}
GuestAddr NSPredicate_class_withBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "+[NSPredicate predicateWithBlock:]");
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  NsPredicateState state;
  state.block = objc_block_copy(env, block);
  objc_host_object_insert_nspredicate(objc_runtime(env), obj, std::move(state));
  return objc_autorelease(env, obj);
}
GuestAddr block_of(Environment& env, GuestAddr predicate) {
  NsPredicateState* s = predicate ? objc_host_object_get_nspredicate(objc_runtime(env), predicate) : nullptr;
  return s ? s->block : 0;
}
// Whether each object passes: the block asked with (object, bindings), or the tree evaluated.
// The predicate is held meanwhile, so a block that lets go of it cannot free its own block.
std::vector<bool> predicate_answers(Environment& env, GuestAddr predicate, std::span<const GuestAddr> ids,
                                    GuestAddr bindings, std::string_view method) {
  std::vector<bool> answers;
  if (GuestAddr block = block_of(env, predicate)) {
    objc_retain(env, predicate);
    for (GuestAddr id : ids) answers.push_back((ns_call_block(env, block, {id, bindings}) & 0xFF) != 0);
    objc_release(env, predicate);
    return answers;
  }
  PredicateNode tree = tree_of(env, predicate);
  Evaluation ev{env, method};
  for (GuestAddr id : ids) answers.push_back(evaluate(ev, tree, id));
  return answers;
}
bool NSPredicate_evaluateWithObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  const GuestAddr one[1] = {obj};
  return predicate_answers(env, self, one, 0, "-[NSPredicate evaluateWithObject:]").front();
}
// A format holds no substitution variables (the parser refuses them), so the bindings reach
// only a block predicate.
bool NSPredicate_evaluateWithObject_substitutionVariables(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj,
                                                          GuestAddr bindings) {
  const GuestAddr one[1] = {obj};
  return predicate_answers(env, self, one, bindings, "-[NSPredicate evaluateWithObject:substitutionVariables:]")
      .front();
}
// With no variables to replace, the predicate with its variables substituted is the predicate.
GuestAddr NSPredicate_predicateWithSubstitutionVariables(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  tree_of(env, self);
  return objc_autorelease(env, objc_retain(env, self));
}
GuestAddr NSPredicate_predicateFormat(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr block = block_of(env, self)) {
    char text[32];
    std::snprintf(text, sizeof text, "BLOCKPREDICATE(%#x)", block);
    return objc_autorelease(env, ns_string_from_utf8(env, text));
  }
  PredicateNode tree = tree_of(env, self);
  return objc_autorelease(env, ns_string_from_utf8(env, print_node(env, tree)));
}
// Keyed coding keeps the predicate's format text under "NSPredicateFormat" and parses it again
// on the way back; a block cannot be archived.
void NSPredicate_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr coder) {
  if (block_of(env, self))
    objc_raise_exception(env, "NSInvalidArgumentException", "-[NSPredicate encodeWithCoder:]: a block predicate cannot be archived");
  GuestAddr text = NSPredicate_predicateFormat(env, self, cmd);
  objc_send_named(env, coder, "encodeObject:forKey:", {text, ns_string_intern(env, "NSPredicateFormat")});
}
GuestAddr NSPredicate_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr cls = env_memory(env).read_u32(self);
  GuestAddr text = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSPredicateFormat")});
  objc_release(env, self);
  return text ? objc_retain(env, make_predicate(env, cls, text, nullptr, {})) : 0;
}
void NSPredicate_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> retained;
  GuestAddr block = 0;
  if (NsPredicateState* s = objc_host_object_get_nspredicate(objc_runtime(env), self)) {
    retained = std::move(s->retained);
    block = std::exchange(s->block, 0);
  }
  for (GuestAddr o : retained)
    if (o) objc_release(env, o);
  objc_block_release(env, block);
  objc_free_object(env, self);
}

GuestAddr NSArray_filteredArrayUsingPredicate(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate) {
  std::vector<GuestAddr> kept =
      ns_predicate_filter_ids(env, ns_array_to_vec(env, self), predicate, "-[NSArray filteredArrayUsingPredicate:]");
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), kept));
}
GuestAddr NSSet_filteredSetUsingPredicate(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate) {
  std::vector<GuestAddr> kept =
      ns_predicate_filter_ids(env, ns_set_to_vec(env, self), predicate, "-[NSSet filteredSetUsingPredicate:]");
  GuestAddr set = objc_alloc_instance(env, objc_class_by_name(env, "NSSet"));
  objc_host_object_insert_nsset(objc_runtime(env), set, NsSetState{});
  for (GuestAddr o : kept) ns_set_add(env, set, o);
  return objc_autorelease(env, set);
}
void NSMutableArray_filterUsingPredicate(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate) {
  std::vector<GuestAddr> kept =
      ns_predicate_filter_ids(env, ns_array_to_vec(env, self), predicate, "-[NSMutableArray filterUsingPredicate:]");
  for (GuestAddr o : kept) objc_retain(env, o);
  objc_send_message(env, self, objc_intern_selector(env, "removeAllObjects"));
  GuestAddr add = objc_intern_selector(env, "addObject:");
  for (GuestAddr o : kept) objc_send_message(env, self, add, {o});
  for (GuestAddr o : kept) objc_release(env, o);
}

void NSMutableSet_filterUsingPredicate(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate) {
  const std::vector<GuestAddr> members = ns_set_to_vec(env, self);
  const std::vector<GuestAddr> kept =
      ns_predicate_filter_ids(env, members, predicate, "-[NSMutableSet filterUsingPredicate:]");
  GuestAddr remove = objc_intern_selector(env, "removeObject:");
  for (GuestAddr o : members)
    if (std::find(kept.begin(), kept.end(), o) == kept.end()) objc_send_message(env, self, remove, {o});
}

constexpr HostMethod kPredicateClass[] = {
    {"predicateWithFormat:", host_fn<&NSPredicate_class_withFormat>},
    {"predicateWithFormat:argumentArray:", host_fn<&NSPredicate_class_withFormatArgumentArray>},
    {"predicateWithValue:", host_fn<&NSPredicate_class_withValue>},
    {"predicateWithBlock:", host_fn<&NSPredicate_class_withBlock>},
    {"predicateWithFormat:arguments:", host_fn<&NSPredicate_class_withFormatArguments>},
};
constexpr HostMethod kPredicateInstance[] = {
    {"evaluateWithObject:", host_fn<&NSPredicate_evaluateWithObject>},
    {"evaluateWithObject:substitutionVariables:", host_fn<&NSPredicate_evaluateWithObject_substitutionVariables>},
    {"predicateWithSubstitutionVariables:", host_fn<&NSPredicate_predicateWithSubstitutionVariables>},
    {"predicateFormat", host_fn<&NSPredicate_predicateFormat>},
    {"encodeWithCoder:", host_fn<&NSPredicate_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSPredicate_initWithCoder>},
    {"description", host_fn<&NSPredicate_predicateFormat>},
    {"copyWithZone:", &host_stub_retain_self},
    {"dealloc", host_fn<&NSPredicate_dealloc>},
};
constexpr HostClassDescriptor kPredicateClasses[] = {
    {"NSPredicate", kPredicateClass, kPredicateInstance, "NSObject"},
};
constexpr HostMethod kArrayFilter[] = {
    {"filteredArrayUsingPredicate:", host_fn<&NSArray_filteredArrayUsingPredicate>},
};
constexpr HostMethod kSetFilter[] = {
    {"filteredSetUsingPredicate:", host_fn<&NSSet_filteredSetUsingPredicate>},
};
constexpr HostMethod kMutableArrayFilter[] = {
    {"filterUsingPredicate:", host_fn<&NSMutableArray_filterUsingPredicate>},
};
constexpr HostMethod kMutableSetFilter[] = {
    {"filterUsingPredicate:", host_fn<&NSMutableSet_filterUsingPredicate>},
};
constexpr HostCategoryDescriptor kPredicateCategories[] = {
    {"NSArray", {}, kArrayFilter},
    {"NSSet", {}, kSetFilter},
    {"NSMutableArray", {}, kMutableArrayFilter},
    {"NSMutableSet", {}, kMutableSetFilter},
};

}  // namespace

std::vector<GuestAddr> ns_predicate_filter_ids(Environment& env, std::span<const GuestAddr> ids, GuestAddr predicate,
                                               std::string_view method) {
  const std::vector<bool> answers = predicate_answers(env, predicate, ids, 0, method);
  std::vector<GuestAddr> kept;
  for (size_t i = 0; i < ids.size(); i++)
    if (answers[i]) kept.push_back(ids[i]);
  return kept;
}

std::span<const HostClassDescriptor> foundation_predicate_classes() { return kPredicateClasses; }
std::span<const HostCategoryDescriptor> foundation_predicate_categories() { return kPredicateCategories; }

}  // namespace vh
