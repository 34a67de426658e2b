// libxml2's XPath interface: the context registry, xmlXPathEval into xmlXPathObject records on
// the guest heap, and the libxml2 way of reporting errors.
#include "runtime/xml/xpath/xpath.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/tree.h"
#include "runtime/xml/xpath/eval.h"
#include "runtime/xml/xpath/state.h"
#include "common/text.h"

namespace vh {

namespace {

namespace xpath_context {
inline constexpr GuestSize kSize = 256;
inline constexpr GuestSize kDoc = 0, kNode = 4, kContextSize = 68, kProximityPosition = 72;
}  // namespace xpath_context

namespace xpath_object {
inline constexpr GuestSize kSize = 40;
inline constexpr GuestSize kType = 0, kNodeSet = 4, kBool = 8, kFloat = 12, kString = 20;
inline constexpr uint32_t kNodeSetType = 1, kBooleanType = 2, kNumberType = 3, kStringType = 4;
}  // namespace xpath_object

namespace xpath_node_set {
inline constexpr GuestSize kSize = 12;
inline constexpr GuestSize kNodeNr = 0, kNodeMax = 4, kNodeTab = 8;
}  // namespace xpath_node_set

// The code of every recorded XPath error.
constexpr uint32_t kXPathErrorCode = 1207;

XPathContextRegistry& registry(Environment& env) { return env_state<XPathContextRegistry>(env); }

GuestAddr zeroed(Environment& env, GuestSize size) {
  GuestAddr a = env.heap.alloc(size);
  env.mem().fill(a, 0, size);
  return a;
}

GuestAddr xmlXPathNewContext(Environment& env, GuestAddr doc) {
  GuestAddr ctx = zeroed(env, xpath_context::kSize);
  const GuestMemory& mem = env.mem();
  mem.write_u32(ctx + xpath_context::kDoc, doc);
  mem.write_u32(ctx + xpath_context::kContextSize, uint32_t(-1));
  mem.write_u32(ctx + xpath_context::kProximityPosition, uint32_t(-1));
  registry(env).contexts[ctx] = {};
  return ctx;
}

void xmlXPathFreeContext(Environment& env, GuestAddr ctx) {
  if (!ctx || !registry(env).contexts.erase(ctx)) return;
  env.heap.free(ctx);
}

int32_t xmlXPathRegisterNs(Environment& env, GuestAddr ctx, GuestAddr prefix, GuestAddr uri) {
  auto& contexts = registry(env).contexts;
  auto it = contexts.find(ctx);
  if (!prefix || it == contexts.end()) return -1;
  std::string p = xml_read_text(env, prefix);
  if (!uri)
    it->second.erase(p);
  else
    it->second[p] = xml_read_text(env, uri);
  return 0;
}

GuestAddr write_result(Environment& env, XPathValue& value) {
  const GuestMemory& mem = env.mem();
  GuestAddr obj = zeroed(env, xpath_object::kSize);
  if (auto* set = std::get_if<XPathNodeSet>(&value)) {
    mem.write_u32(obj + xpath_object::kType, xpath_object::kNodeSetType);
    GuestAddr ns = zeroed(env, xpath_node_set::kSize);
    uint32_t n = uint32_t(set->size());
    mem.write_u32(ns + xpath_node_set::kNodeNr, n);
    mem.write_u32(ns + xpath_node_set::kNodeMax, n);
    if (n) {
      if (n > (UINT32_MAX >> 2)) env_guest_crash(env, "guest heap exhausted allocating a node-set");
      GuestAddr tab = env.heap.alloc(4 * n);
      for (uint32_t k = 0; k < n; k++) mem.write_u32(tab + 4 * k, (*set)[k]);
      mem.write_u32(ns + xpath_node_set::kNodeTab, tab);
    }
    mem.write_u32(obj + xpath_object::kNodeSet, ns);
  } else if (auto* b = std::get_if<bool>(&value)) {
    mem.write_u32(obj + xpath_object::kType, xpath_object::kBooleanType);
    mem.write_u32(obj + xpath_object::kBool, *b ? 1 : 0);
  } else if (auto* d = std::get_if<double>(&value)) {
    mem.write_u32(obj + xpath_object::kType, xpath_object::kNumberType);
    mem.write_f64(obj + xpath_object::kFloat, *d);
  } else {
    mem.write_u32(obj + xpath_object::kType, xpath_object::kStringType);
    mem.write_u32(obj + xpath_object::kString, xml_alloc_guest_cstr(env, std::get<std::string>(value)));
  }
  return obj;
}

// Tokenizes, parses and evaluates; the value, or the failure's message.
std::variant<XPathValue, std::string> run(Environment& env, const std::string& text,
                                          const std::map<std::string, std::string, std::less<>>& ns,
                                          GuestAddr start) {
  auto tokens = xpath_tokenize(text);
  if (auto* m = std::get_if<std::string>(&tokens)) return std::move(*m);
  auto parsed = xpath_parse(std::get<0>(tokens));
  if (auto* m = std::get_if<std::string>(&parsed)) return std::move(*m);
  if (!start) return std::string("Invalid context");
  const XPathExpr& expr = std::get<XPathExpr>(parsed);
  XPathEvaluation ev{env, ns, xpath_root_of(env, start), {}, {}};
  xpath_document_order_index(ev, ev.root);
  try {
    return xpath_evaluate(ev, expr, expr.root, XPathEvalContext{1, 1, start});
  } catch (XPathFailure& f) {
    return std::move(f.message);
  }
}

GuestAddr xmlXPathEval(Environment& env, GuestAddr str, GuestAddr ctx) {
  if (!str) return 0;
  std::string text = xml_read_text(env, str);
  auto& contexts = registry(env).contexts;
  auto it = contexts.find(ctx);
  if (it == contexts.end()) env_guest_crash(env, "xmlXPathEval with an unknown context " + hex_text(ctx));
  const GuestMemory& mem = env.mem();
  GuestAddr doc = mem.read_u32(ctx + xpath_context::kDoc);
  GuestAddr node = mem.read_u32(ctx + xpath_context::kNode);
  auto result = run(env, text, it->second, node ? node : doc);
  if (auto* value = std::get_if<XPathValue>(&result)) return write_result(env, *value);
  const std::string& m = std::get<std::string>(result);
  if (m.find("not implemented yet") != std::string::npos) env_guest_crash(env, "XPath \"" + text + "\": " + m);
  xml_set_last_error(env, kXPathErrorCode, "XPath error : " + m + " in \"" + text + "\"");
  return 0;
}

void xmlXPathFreeObject(Environment& env, GuestAddr obj) {
  if (!obj) return;
  const GuestMemory& mem = env.mem();
  uint32_t type = mem.read_u32(obj + xpath_object::kType);
  if (type == xpath_object::kNodeSetType) {
    if (GuestAddr ns = mem.read_u32(obj + xpath_object::kNodeSet)) {
      if (GuestAddr tab = mem.read_u32(ns + xpath_node_set::kNodeTab)) env.heap.free(tab);
      env.heap.free(ns);
    }
  } else if (type == xpath_object::kStringType) {
    if (GuestAddr s = mem.read_u32(obj + xpath_object::kString)) env.heap.free(s);
  }
  env.heap.free(obj);
}

constexpr HostFunctionEntry kXpathFunctions[] = {
    {"_xmlXPathNewContext", host_fn<&xmlXPathNewContext>},
    {"_xmlXPathFreeContext", host_fn<&xmlXPathFreeContext>},
    {"_xmlXPathRegisterNs", host_fn<&xmlXPathRegisterNs>},
    {"_xmlXPathEval", host_fn<&xmlXPathEval>},
    {"_xmlXPathEvalExpression", host_fn<&xmlXPathEval>},
    {"_xmlXPathFreeObject", host_fn<&xmlXPathFreeObject>},
};

}  // namespace

std::span<const HostFunctionEntry> xpath_functions() { return kXpathFunctions; }

}  // namespace vh
