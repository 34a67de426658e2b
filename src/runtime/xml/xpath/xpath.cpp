// libxml2's XPath interface: the context registry with the app's namespaces, functions and
// variables, compiled expressions, evaluation into xmlXPathObject records on the guest heap, the
// parser context and value stack the app's functions work on, and the libxml2 way of reporting
// errors.
#include "runtime/xml/xpath/xpath.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/tree.h"
#include "runtime/xml/xpath/eval.h"
#include "runtime/xml/xpath/objects.h"
#include "runtime/xml/xpath/state.h"
#include "common/text.h"

namespace vh {

namespace {

namespace xpath_context {
inline constexpr GuestSize kSize = 256;
inline constexpr GuestSize kDoc = 0, kNode = 4, kContextSize = 68, kProximityPosition = 72;
}  // namespace xpath_context

// xmlXPathParserContext: what the app's functions read and write of it.
namespace xpath_parser {
inline constexpr GuestSize kSize = 48;
// The first kValueNr entries of kValueTab are in use out of kValueMax, and kValue repeats the top
// one, so a push or a pop has to update these fields together.
inline constexpr GuestSize kError = 8, kContext = 12, kValue = 16, kValueNr = 20, kValueMax = 24, kValueTab = 28;
}  // namespace xpath_parser

// The handle of a compiled expression: a block the app holds, used only as a key.
constexpr GuestSize kCompiledSize = 16;

// The code of every recorded XPath error.
constexpr uint32_t kXPathErrorCode = 1207;

// libxml2's texts for the error numbers an app's function may leave in its parser context.
constexpr const char* kErrorTexts[] = {
    "Ok", "Number encoding", "Unfinished literal", "Start of literal", "Expected $ for variable reference",
    "Undefined variable", "Invalid predicate", "Invalid expression", "Missing closing curly brace",
    "Unregistered function", "Invalid operand", "Invalid type", "Invalid number of arguments",
    "Invalid context size", "Invalid context position", "Memory allocation error", "Syntax error",
    "Resource error", "Sub resource error", "Undefined namespace prefix", "Encoding error",
    "Char out of XML range", "Invalid or incomplete context", "Stack usage error",
};

XPathContextRegistry& registry(Environment& env) { return env_state<XPathContextRegistry>(env); }

// Null for an address that xmlXPathNewContext did not hand out or that has been freed since. The
// pointer goes into the registry's map: adding other contexts leaves it valid, erasing this one
// does not, so look it up again after guest code has run.
XPathContextState* context_state(Environment& env, GuestAddr ctx) {
  auto& contexts = registry(env).contexts;
  auto it = contexts.find(ctx);
  return it == contexts.end() ? nullptr : &it->second;
}

// The exception is caught in evaluate, which turns it into the message, so this may be called only
// from code running under an evaluation.
[[noreturn]] void fail(std::string message) { throw XPathFailure{std::move(message)}; }

// A name as written (prefix:local) to its namespace URI and local name.
XPathQName resolve(const XPathEvaluation& ev, const std::string& name) {
  // Splits at the first colon: "a:b" gives the URI bound to "a" and the local name "b". A name
  // without a prefix gets the empty URI, the same key that registration makes when it is given no
  // URI.
  size_t colon = name.find(':');
  if (colon == std::string::npos) return {std::string(), name};
  return {xpath_resolve_prefix(ev, name.substr(0, colon)), name.substr(colon + 1)};
}

// ---- the value stack of a parser context ----
int32_t valuePush(Environment& env, GuestAddr pctxt, GuestAddr value) {
  // The result is the index the value was stored at, so the first push on an empty stack returns 0
  // and -1 is left to mean a null argument.
  if (!pctxt || !value) return -1;
  namespace p = xpath_parser;
  const GuestMemory& mem = env.mem();
  auto nr = int32_t(mem.read_u32(pctxt + p::kValueNr));
  auto max = int32_t(mem.read_u32(pctxt + p::kValueMax));
  GuestAddr tab = mem.read_u32(pctxt + p::kValueTab);
  // The count lives in guest memory, where the app can write it; a negative one is taken as an
  // empty stack so that the index below cannot fall before the table.
  if (nr < 0) nr = 0;
  if (!tab || nr >= max) {
    // Doubles the larger of capacity and count, with 10 as the least: 0 grows to 10, 10 to 20. The
    // sum is done in 64 bits because doubling a large 32-bit value would overflow.
    int64_t grown = std::max<int64_t>(10, int64_t(std::max(max, nr)) * 2);
    // Has to come before the allocation, where four times the new capacity is narrowed to a 32-bit
    // guest size.
    if (grown > int64_t(kGuestMemorySize / 8)) env_guest_crash(env, "guest heap exhausted growing an XPath value stack");
    GuestAddr bigger = env.heap.alloc(GuestSize(4 * grown));
    // The live entries are copied before the old table is freed, and tab is then moved to the new
    // block, since the store after this branch goes through it.
    for (int32_t k = 0; tab && k < nr; k++) mem.write_u32(bigger + 4 * GuestSize(k), mem.read_u32(tab + 4 * GuestSize(k)));
    if (tab) env.heap.free(tab);
    mem.write_u32(pctxt + p::kValueTab, bigger);
    mem.write_u32(pctxt + p::kValueMax, uint32_t(grown));
    tab = bigger;
  }
  mem.write_u32(tab + 4 * GuestSize(nr), value);
  mem.write_u32(pctxt + p::kValue, value);
  mem.write_u32(pctxt + p::kValueNr, uint32_t(nr + 1));
  return nr;
}

// Ownership of the object passes to the caller, who has to free it. With two values on the stack,
// entry 1 is returned and cleared, the count becomes 1 and kValue takes entry 0; popping the last
// one sets kValue to 0.
GuestAddr valuePop(Environment& env, GuestAddr pctxt) {
  if (!pctxt) return 0;
  namespace p = xpath_parser;
  const GuestMemory& mem = env.mem();
  auto nr = int32_t(mem.read_u32(pctxt + p::kValueNr));
  GuestAddr tab = mem.read_u32(pctxt + p::kValueTab);
  if (nr <= 0 || !tab) return 0;
  nr--;
  GuestAddr top = mem.read_u32(tab + 4 * GuestSize(nr));
  mem.write_u32(tab + 4 * GuestSize(nr), 0);
  mem.write_u32(pctxt + p::kValueNr, uint32_t(nr));
  mem.write_u32(pctxt + p::kValue, nr ? mem.read_u32(tab + 4 * GuestSize(nr - 1)) : 0);
  return top;
}

// Only records the code in the parser context. For a call made during an evaluation,
// call_app_function reads it once the app's function has returned and turns it into the failure's
// message.
void set_error(Environment& env, GuestAddr pctxt, uint32_t code) {
  if (pctxt) env.mem().write_u32(pctxt + xpath_parser::kError, code);
}
// These are indexes into kErrorTexts: 10 is "Invalid operand" and 11 is "Invalid type".
constexpr uint32_t kInvalidOperand = 10, kInvalidType = 11;

// The pops: the top value in the form asked for; an empty stack is an invalid operand.
int32_t xmlXPathPopBoolean(Environment& env, GuestAddr pctxt) {
  GuestAddr obj = valuePop(env, pctxt);
  if (!obj) return set_error(env, pctxt, kInvalidOperand), 0;
  // The value is read into host form before the guest object is freed; the conversion below then
  // works on that copy alone.
  auto v = xpath_read_object(env, obj);
  xpath_free_object(env, obj);
  return v && xpath_value_to_boolean(*v);
}
double xmlXPathPopNumber(Environment& env, GuestAddr pctxt) {
  GuestAddr obj = valuePop(env, pctxt);
  if (!obj) return set_error(env, pctxt, kInvalidOperand), 0;
  auto v = xpath_read_object(env, obj);
  xpath_free_object(env, obj);
  if (!v) return 0;
  // The conversion takes an evaluation as its argument, so it gets a bare one with no namespaces,
  // a root of 0 and no callbacks.
  XPathEvaluation ev{env, {}, 0, {}, {}, {}, {}};
  return xpath_value_to_number(ev, *v);
}
GuestAddr xmlXPathPopString(Environment& env, GuestAddr pctxt) {
  GuestAddr obj = valuePop(env, pctxt);
  if (!obj) return set_error(env, pctxt, kInvalidOperand), 0;
  auto v = xpath_read_object(env, obj);
  xpath_free_object(env, obj);
  std::string s;
  // A node-set's string is the text of its first node in document order, so the set is sorted
  // before its front is taken. An empty set gives the empty string.
  if (auto* set = v ? std::get_if<XPathNodeSet>(&*v) : nullptr) {
    xpath_sort_guest_nodes(env, *set);
    if (!set->empty()) s = xml_node_text_content(env, set->front());
  } else if (v) {
    XPathEvaluation ev{env, {}, 0, {}, {}, {}, {}};
    s = xpath_value_to_string(ev, *v);
  }
  return xml_alloc_guest_cstr(env, s);
}
// The set moves to the caller; anything but a node-set is an invalid type.
GuestAddr xmlXPathPopNodeSet(Environment& env, GuestAddr pctxt) {
  GuestAddr obj = valuePop(env, pctxt);
  if (!obj) return set_error(env, pctxt, kInvalidOperand), 0;
  const GuestMemory& mem = env.mem();
  uint32_t type = mem.read_u32(obj + xpath_object::kType);
  // Both types keep their set in the same field, so a tree value is handed over just as a node-set
  // is.
  if (type != xpath_object::kNodeSetType && type != xpath_object::kTreeType) {
    xpath_free_object(env, obj);
    return set_error(env, pctxt, kInvalidType), 0;
  }
  GuestAddr set = mem.read_u32(obj + xpath_object::kNodeSet);
  // The link is cleared before the object is freed, so that the set now belonging to the caller is
  // not released along with it.
  mem.write_u32(obj + xpath_object::kNodeSet, 0);
  xpath_free_object(env, obj);
  return set;
}

// Calls the app's function: the arguments are pushed on a fresh parser context whose context is
// the app's, with the current node, size and position written there for the call; the value left
// on top of the stack is the result.
XPathValue call_app_function(XPathEvaluation& ev, GuestAddr ctx, GuestAddr fn, std::vector<XPathValue> args,
                             const XPathEvalContext& at) {
  Environment& env = ev.env;
  const GuestMemory& mem = env.mem();
  namespace c = xpath_context;
  // Starting from zero means no error and no value table; the first valuePush then allocates the
  // table.
  GuestAddr pctxt = xpath_zeroed(env, xpath_parser::kSize);
  mem.write_u32(pctxt + xpath_parser::kContext, ctx);
  // The context block is the app's own and outlives this call, and calls can nest when an argument
  // or the function itself evaluates again, so each call puts back what it found.
  uint32_t saved[3] = {mem.read_u32(ctx + c::kNode), mem.read_u32(ctx + c::kContextSize),
                       mem.read_u32(ctx + c::kProximityPosition)};
  mem.write_u32(ctx + c::kNode, at.node);
  mem.write_u32(ctx + c::kContextSize, uint32_t(at.size));
  mem.write_u32(ctx + c::kProximityPosition, uint32_t(at.position));
  // Arguments go on in written order, which leaves the last one on top: for f(1, 2) the function's
  // first pop gives 2.
  for (const XPathValue& v : args) valuePush(env, pctxt, xpath_write_object(env, v));
  env_call_guest(env, fn, {pctxt, uint32_t(args.size())});
  if (context_state(env, ctx)) {  // the function may have freed its own context
    mem.write_u32(ctx + c::kNode, saved[0]);
    mem.write_u32(ctx + c::kContextSize, saved[1]);
    mem.write_u32(ctx + c::kProximityPosition, saved[2]);
  }
  // The error has to be read before the parser context is freed below.
  uint32_t error = mem.read_u32(pctxt + xpath_parser::kError);
  // The top value is taken as the result; whatever the function left beneath it is freed in the
  // loop that follows, and then the table and the parser context.
  GuestAddr result = valuePop(env, pctxt);
  while (GuestAddr rest = valuePop(env, pctxt)) xpath_free_object(env, rest);
  if (GuestAddr tab = mem.read_u32(pctxt + xpath_parser::kValueTab)) env.heap.free(tab);
  env.heap.free(pctxt);
  // With an error set the result is not read, though it is still freed on the next line.
  std::optional<XPathValue> value = error ? std::nullopt : xpath_read_object(env, result);
  xpath_free_object(env, result);
  // All failures are raised only here, after the guest blocks of the call have been released,
  // since throwing earlier would leak them. Code 12 gives "Invalid number of arguments"; a code of
  // 24 or more lies past the table and gives "Unknown error".
  if (error) fail(error < std::size(kErrorTexts) ? kErrorTexts[error] : "Unknown error");
  if (!result) fail("Stack usage error");
  if (!value) fail("Invalid type");
  // The app may build its set in any order and with repeated nodes, so it is sorted and made
  // unique before the evaluation goes on with it.
  if (auto* set = std::get_if<XPathNodeSet>(&*value)) xpath_sort_unique(ev, *set);
  return std::move(*value);
}

// Evaluates a parsed expression in the app's context; the value, or the failure's message.
std::variant<XPathValue, std::string> evaluate(Environment& env, GuestAddr ctx, const XPathExpr& expr) {
  // The lookup is not checked here: callers must have gone through require_context first.
  const XPathContextState& state = *context_state(env, ctx);
  const GuestMemory& mem = env.mem();
  GuestAddr doc = mem.read_u32(ctx + xpath_context::kDoc);
  GuestAddr node = mem.read_u32(ctx + xpath_context::kNode);
  // Evaluation starts at the context's current node, or at the document when none is set; with
  // neither it fails before anything is run.
  GuestAddr start = node ? node : doc;
  if (!start) return std::string("Invalid context");
  XPathEvaluation ev{env, state.namespaces, xpath_root_of(env, start), {}, {}, {}, {}};
  // The callback keeps its own copy of the function table, so an app function that registers or
  // removes functions, or frees the context, cannot change the map while it is being searched.
  if (!state.functions.empty())
    ev.call_registered = [ctx, functions = state.functions](XPathEvaluation& ev, const std::string& name,
                                                             const std::function<std::vector<XPathValue>()>& arguments,
                                                             const XPathEvalContext& at) -> std::optional<XPathValue> {
      // The arguments are evaluated only once the name is known to be registered; for another name
      // the callback answers with no value and leaves them untouched.
      auto it = functions.find(resolve(ev, name));
      if (it == functions.end()) return std::nullopt;
      return call_app_function(ev, ctx, it->second, arguments(), at);
    };
  // Variables are read when used, from the context as it stands then: a copy of their value.
  ev.variable = [ctx](XPathEvaluation& ev, const std::string& name) -> std::optional<XPathValue> {
    // Looked up again at each use, because an app function called earlier in the same expression
    // may have freed the context.
    XPathContextState* s = context_state(ev.env, ctx);
    if (!s) return std::nullopt;
    auto it = s->variables.find(resolve(ev, name));
    if (it == s->variables.end()) return std::nullopt;
    auto v = xpath_read_object(ev.env, it->second);
    if (auto* set = v ? std::get_if<XPathNodeSet>(&*v) : nullptr) xpath_sort_unique(ev, *set);
    return v;
  };
  xpath_document_order_index(ev, ev.root);
  try {
    // The expression as a whole is evaluated for a single node, at position 1 of a set of size 1.
    return xpath_evaluate(ev, expr, expr.root, XPathEvalContext{1, 1, start});
  } catch (XPathFailure& f) {
    return std::move(f.message);
  }
}

// Tokenizes, then parses; the message of whichever step fails is returned rather than reported, so
// the caller has to pass it to report. No context is involved, so prefixes are not resolved at
// this stage.
std::variant<XPathExpr, std::string> compile(const std::string& text) {
  auto tokens = xpath_tokenize(text);
  if (auto* m = std::get_if<std::string>(&tokens)) return std::move(*m);
  auto parsed = xpath_parse(std::get<0>(tokens));
  if (auto* m = std::get_if<std::string>(&parsed)) return std::move(*m);
  return std::move(std::get<XPathExpr>(parsed));
}

// Reports a failure the libxml2 way: a feature not built stops the emulation, anything else is
// the last error (and a line on standard error).
void report(Environment& env, const std::string& text, const std::string& m) {
  // The wording of the message decides the outcome: rephrasing "not implemented yet" where such a
  // failure is raised would turn the stop into an ordinary XPath error.
  if (m.find("not implemented yet") != std::string::npos) env_guest_crash(env, "XPath \"" + text + "\": " + m);
  xml_set_last_error(env, kXPathErrorCode, "XPath error : " + m + " in \"" + text + "\"");
}

void require_context(Environment& env, GuestAddr ctx, std::string_view function) {
  if (!context_state(env, ctx))
    env_guest_crash(env, std::string(function) + " with an unknown context " + hex_text(ctx));
}

// An absent value means the failure has already been reported, so callers just return their own
// failure result.
std::optional<XPathValue> run(Environment& env, const std::string& text, const XPathExpr& expr, GuestAddr ctx) {
  auto result = evaluate(env, ctx, expr);
  if (auto* value = std::get_if<XPathValue>(&result)) return std::move(*value);
  report(env, text, std::get<std::string>(result));
  return std::nullopt;
}

GuestAddr xmlXPathNewContext(Environment& env, GuestAddr doc) {
  GuestAddr ctx = xpath_zeroed(env, xpath_context::kSize);
  const GuestMemory& mem = env.mem();
  mem.write_u32(ctx + xpath_context::kDoc, doc);
  // Size and position hold -1 until an evaluation or the app sets them; call_app_function also
  // restores these values after a call.
  mem.write_u32(ctx + xpath_context::kContextSize, uint32_t(-1));
  mem.write_u32(ctx + xpath_context::kProximityPosition, uint32_t(-1));
  // The registry entry is what makes the address a known context; the other functions look it up
  // there and do not judge by the block's contents.
  registry(env).contexts[ctx] = {};
  return ctx;
}

void free_variables(Environment& env, XPathContextState& s) {
  // The map is emptied before the objects are freed, so the context never lists an object that is
  // already gone.
  auto variables = std::exchange(s.variables, {});
  for (auto& [name, obj] : variables) xpath_free_object(env, obj);
}

void xmlXPathFreeContext(Environment& env, GuestAddr ctx) {
  XPathContextState* s = ctx ? context_state(env, ctx) : nullptr;
  // Null, unknown and already freed contexts are ignored, so a second free does not reach the
  // heap.
  if (!s) return;
  free_variables(env, *s);
  registry(env).contexts.erase(ctx);
  env.heap.free(ctx);
}

int32_t xmlXPathRegisterNs(Environment& env, GuestAddr ctx, GuestAddr prefix, GuestAddr uri) {
  XPathContextState* s = context_state(env, ctx);
  if (!prefix || !s) return -1;
  std::string p = xml_read_text(env, prefix);
  // A null URI removes the prefix, while registering a known prefix again replaces its URI.
  if (!uri)
    s->namespaces.erase(p);
  else
    s->namespaces[p] = xml_read_text(env, uri);
  return 0;
}

// A function of 0 unregisters the name.
int32_t xmlXPathRegisterFuncNS(Environment& env, GuestAddr ctx, GuestAddr name, GuestAddr uri, GuestAddr fn) {
  XPathContextState* s = context_state(env, ctx);
  if (!s || !name) return -1;
  // The key has the same form as the one resolve builds from a name in an expression, URI first
  // and then local name; the two must stay alike for lookups to match.
  XPathQName key{uri ? xml_read_text(env, uri) : std::string(), xml_read_text(env, name)};
  if (fn)
    s->functions[key] = fn;
  else
    s->functions.erase(key);
  return 0;
}
int32_t xmlXPathRegisterFunc(Environment& env, GuestAddr ctx, GuestAddr name, GuestAddr fn) {
  return xmlXPathRegisterFuncNS(env, ctx, name, 0, fn);
}
void xmlXPathRegisteredFuncsCleanup(Environment& env, GuestAddr ctx) {
  if (XPathContextState* s = context_state(env, ctx)) s->functions.clear();
}

// The context owns the value from here on (freeing an older value of the name); 0 unregisters.
int32_t xmlXPathRegisterVariableNS(Environment& env, GuestAddr ctx, GuestAddr name, GuestAddr uri, GuestAddr value) {
  XPathContextState* s = context_state(env, ctx);
  if (!s || !name) return -1;
  XPathQName key{uri ? xml_read_text(env, uri) : std::string(), xml_read_text(env, name)};
  GuestAddr old = 0;
  if (auto it = s->variables.find(key); it != s->variables.end()) old = it->second, s->variables.erase(it);
  if (value) s->variables[key] = value;
  // Registering the same object again under its name must not free it, because it has just been
  // stored anew. Only a different older value is released, and only after the map has stopped
  // pointing at it.
  if (old && old != value) xpath_free_object(env, old);
  return 0;
}
int32_t xmlXPathRegisterVariable(Environment& env, GuestAddr ctx, GuestAddr name, GuestAddr value) {
  return xmlXPathRegisterVariableNS(env, ctx, name, 0, value);
}
void xmlXPathRegisteredVariablesCleanup(Environment& env, GuestAddr ctx) {
  if (XPathContextState* s = context_state(env, ctx)) free_variables(env, *s);
}
void xmlXPathRegisteredNsCleanup(Environment& env, GuestAddr ctx) {
  if (XPathContextState* s = context_state(env, ctx)) s->namespaces.clear();
}

// The cache of result objects is libxml2's own speed-up; results here are always fresh blocks.
int32_t xmlXPathContextSetCache(Environment& env, GuestAddr ctx, int32_t, int32_t, int32_t) {
  return context_state(env, ctx) ? 0 : -1;
}

GuestAddr xmlXPathEval(Environment& env, GuestAddr str, GuestAddr ctx) {
  if (!str) return 0;
  std::string text = xml_read_text(env, str);
  // Checked before compiling, so an unknown context stops the emulation even when the expression
  // is malformed too.
  require_context(env, ctx, "xmlXPathEval");
  auto parsed = compile(text);
  if (auto* m = std::get_if<std::string>(&parsed)) return report(env, text, *m), 0;
  auto value = run(env, text, std::get<XPathExpr>(parsed), ctx);
  return value ? xpath_write_object(env, *value) : 0;
}

// The context argument is ignored: names are resolved when the expression is evaluated, so one
// handle can be used with contexts that bind its prefixes differently.
GuestAddr xmlXPathCtxtCompile(Environment& env, GuestAddr, GuestAddr str) {
  if (!str) return 0;
  std::string text = xml_read_text(env, str);
  auto parsed = compile(text);
  if (auto* m = std::get_if<std::string>(&parsed)) return report(env, text, *m), 0;
  GuestAddr handle = xpath_zeroed(env, kCompiledSize);
  registry(env).compiled[handle] = {text, std::make_shared<const XPathExpr>(std::move(std::get<XPathExpr>(parsed)))};
  return handle;
}
GuestAddr xmlXPathCompile(Environment& env, GuestAddr str) { return xmlXPathCtxtCompile(env, 0, str); }

void xmlXPathFreeCompExpr(Environment& env, GuestAddr comp) {
  // Erasing tells whether the handle was known; the block is freed only then, so a foreign or
  // already freed address does nothing.
  if (comp && registry(env).compiled.erase(comp)) env.heap.free(comp);
}

std::optional<XPathValue> run_compiled(Environment& env, GuestAddr comp, GuestAddr ctx, std::string_view function) {
  auto& compiled = registry(env).compiled;
  auto it = compiled.find(comp);
  // An unknown handle gives no value and reports no error, unlike an unknown context, which stops
  // the emulation.
  if (it == compiled.end()) return std::nullopt;
  require_context(env, ctx, function);
  XPathCompiled held = it->second;  // the app's functions may free the handle meanwhile
  return run(env, held.text, *held.expr, ctx);
}

GuestAddr xmlXPathCompiledEval(Environment& env, GuestAddr comp, GuestAddr ctx) {
  auto value = run_compiled(env, comp, ctx, "xmlXPathCompiledEval");
  return value ? xpath_write_object(env, *value) : 0;
}

// 1 or 0, -1 when the evaluation fails.
int32_t xmlXPathCompiledEvalToBoolean(Environment& env, GuestAddr comp, GuestAddr ctx) {
  auto value = run_compiled(env, comp, ctx, "xmlXPathCompiledEvalToBoolean");
  return value ? int32_t(xpath_value_to_boolean(*value)) : -1;
}

// A predicate's result: a number is true at that proximity position, anything else by its truth.
int32_t xmlXPathEvalPredicate(Environment& env, GuestAddr ctx, GuestAddr res) {
  if (!ctx || !res) return 0;
  auto v = xpath_read_object(env, res);
  if (!v) return 0;
  // At position 2 the number 2 is true and 2.5 is false. The position is read as signed, so the
  // initial -1 of a new context does not match a positive number.
  if (auto* d = std::get_if<double>(&*v))
    return *d == double(int32_t(env.mem().read_u32(ctx + xpath_context::kProximityPosition)));
  return xpath_value_to_boolean(*v);
}

// Maps guest symbol names to their host functions; a function added above can be reached by the
// app only once it is listed here. Evaluating a string has two names that share one function.
constexpr HostFunctionEntry kXpathFunctions[] = {
    {"_xmlXPathNewContext", host_fn<&xmlXPathNewContext>},
    {"_xmlXPathFreeContext", host_fn<&xmlXPathFreeContext>},
    {"_xmlXPathRegisterNs", host_fn<&xmlXPathRegisterNs>},
    {"_xmlXPathRegisterFunc", host_fn<&xmlXPathRegisterFunc>},
    {"_xmlXPathRegisterFuncNS", host_fn<&xmlXPathRegisterFuncNS>},
    {"_xmlXPathRegisteredFuncsCleanup", host_fn<&xmlXPathRegisteredFuncsCleanup>},
    {"_xmlXPathRegisterVariable", host_fn<&xmlXPathRegisterVariable>},
    {"_xmlXPathRegisterVariableNS", host_fn<&xmlXPathRegisterVariableNS>},
    {"_xmlXPathRegisteredVariablesCleanup", host_fn<&xmlXPathRegisteredVariablesCleanup>},
    {"_xmlXPathRegisteredNsCleanup", host_fn<&xmlXPathRegisteredNsCleanup>},
    {"_xmlXPathContextSetCache", host_fn<&xmlXPathContextSetCache>},
    {"_xmlXPathEval", host_fn<&xmlXPathEval>},
    {"_xmlXPathEvalExpression", host_fn<&xmlXPathEval>},
    {"_xmlXPathCompile", host_fn<&xmlXPathCompile>},
    {"_xmlXPathCtxtCompile", host_fn<&xmlXPathCtxtCompile>},
    {"_xmlXPathCompiledEval", host_fn<&xmlXPathCompiledEval>},
    {"_xmlXPathCompiledEvalToBoolean", host_fn<&xmlXPathCompiledEvalToBoolean>},
    {"_xmlXPathFreeCompExpr", host_fn<&xmlXPathFreeCompExpr>},
    {"_xmlXPathEvalPredicate", host_fn<&xmlXPathEvalPredicate>},
    {"_valuePush", host_fn<&valuePush>},
    {"_valuePop", host_fn<&valuePop>},
    {"_xmlXPathPopBoolean", host_fn<&xmlXPathPopBoolean>},
    {"_xmlXPathPopNumber", host_fn<&xmlXPathPopNumber>},
    {"_xmlXPathPopString", host_fn<&xmlXPathPopString>},
    {"_xmlXPathPopNodeSet", host_fn<&xmlXPathPopNodeSet>},
};

}  // namespace

std::span<const HostFunctionEntry> xpath_functions() { return kXpathFunctions; }

}  // namespace vh
