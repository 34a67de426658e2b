// Parser contexts, the push parser and SAX handlers, and the error handlers.
//
// A context (xmlParserCtxt) is a zeroed guest block of the library's size whose leading fields
// the app reads are kept current: the SAX handler, the user data, myDoc and wellFormed. The
// bytes of a push parser gather until the chunk that ends the document; then the whole text is
// parsed by the system's own parser. Without a SAX handler the tree becomes myDoc; with one, its
// callbacks receive the document's events in order (the SAX2 element callbacks when the handler
// carries the SAX2 mark, else the SAX1 ones), and a parse error reaches its structured or plain
// error callback. The errors of every parse go to the app's generic or structured error handler
// when it set one (xmlSetGenericErrorFunc, xmlSetStructuredErrorFunc), else to standard error.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/parse.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

constexpr GuestSize kParserCtxtSize = 512;  // at least the library's xmlParserCtxt on the phone
constexpr GuestSize kCtxtSax = 0, kCtxtUserData = 4, kCtxtMyDoc = 8, kCtxtWellFormed = 12;
constexpr uint32_t kSax2Magic = 0xDEEDBEAF;
// Word offsets of the xmlSAXHandler callbacks.
constexpr uint32_t kSaxStartDocument = 12, kSaxEndDocument = 13, kSaxStartElement = 14, kSaxEndElement = 15,
                   kSaxCharacters = 17, kSaxPi = 19, kSaxComment = 20, kSaxError = 22, kSaxCdata = 25,
                   kSaxInitialized = 27, kSaxStartElementNs = 29, kSaxEndElementNs = 30, kSaxStructuredError = 31;
constexpr uint32_t kErrUserStop = 111;

struct ParserContext {
  std::string bytes;
  std::optional<std::string> url;
  int32_t options = 0;
  bool stopped = false;
  bool finished = false;
  GuestAddr error_record = 0;  // this context's copy of its last error, 0 until one
  bool error_set = false;
};

using ContextTable = std::unordered_map<GuestAddr, ParserContext>;

ParserContext* context_of(Environment& env, GuestAddr ctxt) {
  auto& t = env_state<ContextTable>(env);
  auto it = t.find(ctxt);
  return it == t.end() ? nullptr : &it->second;
}

GuestAddr new_context(Environment& env, GuestAddr sax, GuestAddr user_data, std::string bytes,
                      std::optional<std::string> url) {
  GuestAddr ctxt = env.heap.alloc(kParserCtxtSize);
  GuestMemory& mem = env.mem();
  mem.fill(ctxt, 0, kParserCtxtSize);
  mem.write_u32(ctxt + kCtxtSax, sax);
  mem.write_u32(ctxt + kCtxtUserData, user_data ? user_data : ctxt);
  mem.write_u32(ctxt + kCtxtWellFormed, 1);
  ParserContext c;
  c.bytes = std::move(bytes);
  c.url = std::move(url);
  env_state<ContextTable>(env)[ctxt] = std::move(c);
  return ctxt;
}

std::optional<std::string> url_text(Environment& env, GuestAddr url) {
  if (!url) return std::nullopt;
  return xml_read_text(env, url);
}

// The context keeps a copy of the error its parse recorded.
void keep_error(Environment& env, ParserContext& c) {
  GuestAddr global = xml_state(env).last_error.record;
  if (!global) return;
  if (!c.error_record) c.error_record = env.heap.alloc(xml_error::kSize);
  env.mem().copy_within(global, c.error_record, xml_error::kSize);
  c.error_set = true;
}

// ---- SAX events from a parsed tree

class SaxWalk {
 public:
  SaxWalk(Environment& env, GuestAddr ctxt) : env_(env), ctxt_(ctxt), rec_(xml_records(env)) {
    GuestMemory& mem = env.mem();
    sax_ = mem.read_u32(ctxt + kCtxtSax);
    user_ = mem.read_u32(ctxt + kCtxtUserData);
    sax2_ = mem.read_u32(sax_ + 4 * kSaxInitialized) == kSax2Magic;
  }

  void run(GuestAddr doc) {
    call(kSaxStartDocument, {user_});
    struct Step {
      GuestAddr node;
      bool leaving;
    };
    std::vector<Step> work;
    for (GuestAddr c = last_child(doc); c; c = rec_.prev(c)) work.push_back({c, false});
    XmlVisited seen(env_);
    while (!work.empty() && !stopped()) {
      Step s = work.back();
      work.pop_back();
      if (s.leaving) {
        end_element(s.node);
        continue;
      }
      seen.visit(s.node);
      switch (rec_.type(s.node)) {
        case kXmlElement:
          start_element(s.node);
          work.push_back({s.node, true});
          for (GuestAddr c = last_child(s.node); c; c = rec_.prev(c)) work.push_back({c, false});
          break;
        case kXmlText: text(kSaxCharacters, s.node); break;
        case kXmlCdata: text(fn(kSaxCdata) ? kSaxCdata : kSaxCharacters, s.node); break;
        case kXmlComment: call(kSaxComment, {user_, rec_.content(s.node)}); break;
        case kXmlPi: call(kSaxPi, {user_, rec_.name(s.node), rec_.content(s.node)}); break;
        default: break;
      }
    }
    if (!stopped()) call(kSaxEndDocument, {user_});
  }

  // A parse error: the handler's structured callback with the record, else its error callback.
  void error(GuestAddr record) {
    if (sax2_ && fn(kSaxStructuredError)) {
      call(kSaxStructuredError, {user_, record});
    } else if (fn(kSaxError)) {
      GuestAddr format = xml_alloc_guest_cstr(env_, "%s");
      call(kSaxError, {user_, format, env_.mem().read_u32(record + xml_error::kMessage)});
      env_.heap.free(format);
    }
  }

 private:
  GuestAddr fn(uint32_t word) { return env_.mem().read_u32(sax_ + 4 * word); }
  void call(uint32_t word, std::initializer_list<uint32_t> args) {
    if (GuestAddr f = fn(word)) env_call_guest(env_, f, args);
  }
  bool stopped() {
    ParserContext* c = context_of(env_, ctxt_);
    return !c || c->stopped;
  }
  GuestAddr last_child(GuestAddr n) { return rec_.last(n); }

  GuestAddr temp(const std::string& s) {
    GuestAddr a = xml_alloc_guest_cstr(env_, s);
    temps_.push_back(a);
    return a;
  }
  void free_temps() {
    for (GuestAddr a : temps_) env_.heap.free(a);
    temps_.clear();
  }
  std::string qname(GuestAddr node) {
    GuestAddr ns = rec_.ns(node);
    auto prefix = ns ? xml_ns_prefix_opt(env_, ns) : std::nullopt;
    return prefix ? *prefix + ":" + xml_node_name(env_, node) : xml_node_name(env_, node);
  }

  void start_element(GuestAddr el) {
    GuestMemory& mem = env_.mem();
    auto attrs = xml_node_attribute_list(env_, el);
    if (sax2_ && fn(kSaxStartElementNs)) {
      std::vector<GuestAddr> decls;
      for (GuestAddr ns = rec_.ns_def(el); ns; ns = rec_.ns_next(ns)) decls.push_back(ns);
      GuestAddr namespaces = env_.heap.alloc(GuestSize(8 * decls.size() + 4));
      temps_.push_back(namespaces);
      for (size_t i = 0; i < decls.size(); i++) {
        mem.write_u32(GuestAddr(namespaces + 8 * i), rec_.ns_prefix(decls[i]));
        mem.write_u32(GuestAddr(namespaces + 8 * i + 4), rec_.ns_href(decls[i]));
      }
      // Five words per attribute: local name, prefix, URI, and the value's start and end.
      GuestAddr list = env_.heap.alloc(GuestSize(20 * attrs.size() + 4));
      temps_.push_back(list);
      for (size_t i = 0; i < attrs.size(); i++) {
        GuestAddr a = attrs[i], ns = rec_.ns(a);
        GuestAddr value = temp(xml_node_text_content(env_, a));
        GuestAddr w = GuestAddr(list + 20 * i);
        mem.write_u32(w, rec_.name(a));
        mem.write_u32(w + 4, ns ? rec_.ns_prefix(ns) : 0);
        mem.write_u32(w + 8, ns ? rec_.ns_href(ns) : 0);
        mem.write_u32(w + 12, value);
        mem.write_u32(w + 16, GuestAddr(value + mem.strlen(value)));
      }
      GuestAddr ns = rec_.ns(el);
      call(kSaxStartElementNs, {user_, rec_.name(el), ns ? rec_.ns_prefix(ns) : 0, ns ? rec_.ns_href(ns) : 0,
                                uint32_t(decls.size()), namespaces, uint32_t(attrs.size()), 0, list});
    } else if (fn(kSaxStartElement)) {
      // Name and value pairs, the declarations first, ending in a NULL.
      std::vector<std::pair<std::string, std::string>> pairs;
      for (GuestAddr ns = rec_.ns_def(el); ns; ns = rec_.ns_next(ns)) {
        auto prefix = xml_ns_prefix_opt(env_, ns);
        pairs.emplace_back(prefix ? "xmlns:" + *prefix : "xmlns", xml_node_name_opt(env_, ns).value_or(""));
      }
      for (GuestAddr a : attrs) pairs.emplace_back(qname(a), xml_node_text_content(env_, a));
      GuestAddr atts = 0;
      if (!pairs.empty()) {
        atts = env_.heap.alloc(GuestSize(8 * pairs.size() + 4));
        temps_.push_back(atts);
        for (size_t i = 0; i < pairs.size(); i++) {
          mem.write_u32(GuestAddr(atts + 8 * i), temp(pairs[i].first));
          mem.write_u32(GuestAddr(atts + 8 * i + 4), temp(pairs[i].second));
        }
        mem.write_u32(GuestAddr(atts + 8 * pairs.size()), 0);
      }
      call(kSaxStartElement, {user_, temp(qname(el)), atts});
    }
    free_temps();
  }

  void end_element(GuestAddr el) {
    if (sax2_ && fn(kSaxEndElementNs)) {
      GuestAddr ns = rec_.ns(el);
      call(kSaxEndElementNs, {user_, rec_.name(el), ns ? rec_.ns_prefix(ns) : 0, ns ? rec_.ns_href(ns) : 0});
    } else if (fn(kSaxEndElement)) {
      call(kSaxEndElement, {user_, temp(qname(el))});
    }
    free_temps();
  }

  void text(uint32_t word, GuestAddr node) {
    GuestAddr content = rec_.content(node);
    if (!content) return;
    call(word, {user_, content, env_.mem().strlen(content)});
  }

  Environment& env_;
  GuestAddr ctxt_;
  XmlRecords rec_;
  GuestAddr sax_ = 0, user_ = 0;
  bool sax2_ = false;
  std::vector<GuestAddr> temps_;
};

// Parses the context's gathered bytes: the tree becomes myDoc, or the SAX handler receives its
// events (and the tree goes). 0 when the document parsed, else the error's code.
int32_t parse_context(Environment& env, GuestAddr ctxt, int32_t options) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return -1;
  if (c->stopped) return int32_t(kErrUserStop);
  c->finished = true;
  std::string bytes = std::move(c->bytes);
  c->bytes.clear();
  GuestAddr doc = xml_parse_document(env, bytes, c->url, options);
  GuestMemory& mem = env.mem();
  GuestAddr sax = mem.read_u32(ctxt + kCtxtSax);
  c = context_of(env, ctxt);
  if (!doc) {
    keep_error(env, *c);
    mem.write_u32(ctxt + kCtxtWellFormed, 0);
    if (sax) SaxWalk(env, ctxt).error(c->error_record);
    return int32_t(mem.read_u32(c->error_record + xml_error::kCode));
  }
  mem.write_u32(ctxt + kCtxtWellFormed, 1);
  if (sax) {
    SaxWalk(env, ctxt).run(doc);
    xml_free_node(env, doc);
    ParserContext* after = context_of(env, ctxt);
    return after && after->stopped ? int32_t(kErrUserStop) : 0;
  }
  mem.write_u32(ctxt + kCtxtMyDoc, doc);
  return 0;
}

// ---- entry points

GuestAddr xmlCreatePushParserCtxt(Environment& env, GuestAddr sax, GuestAddr user_data, GuestAddr chunk, int32_t size,
                                  GuestAddr filename) {
  return new_context(env, sax, user_data, xml_memory_bytes(env, chunk, size), url_text(env, filename));
}

int32_t xmlParseChunk(Environment& env, GuestAddr ctxt, GuestAddr chunk, int32_t size, int32_t terminate) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return -1;
  if (c->stopped) return int32_t(kErrUserStop);
  if (c->finished) return 0;
  c->bytes += xml_memory_bytes(env, chunk, size);
  if (!terminate) return 0;
  return parse_context(env, ctxt, c->options);
}

GuestAddr xmlCreateMemoryParserCtxt(Environment& env, GuestAddr buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  return new_context(env, 0, 0, xml_memory_bytes(env, buffer, size), std::nullopt);
}
GuestAddr xmlCreateDocParserCtxt(Environment& env, GuestAddr cur) {
  if (!cur) return 0;
  return new_context(env, 0, 0, std::string(env.mem().cstr_bytes(cur)), std::nullopt);
}
GuestAddr xmlCreateFileParserCtxt(Environment& env, GuestAddr path) {
  auto bytes = xml_read_guest_file(env, path);
  if (!bytes) return 0;
  return new_context(env, 0, 0, std::move(*bytes), url_text(env, path));
}
GuestAddr xmlCreateIOParserCtxt(Environment& env, GuestAddr sax, GuestAddr user_data, GuestAddr read_fn,
                                GuestAddr close_fn, GuestAddr context, int32_t) {
  auto bytes = xml_read_io(env, read_fn, close_fn, context);
  if (!bytes) return 0;
  return new_context(env, sax, user_data, std::move(*bytes), std::nullopt);
}
GuestAddr xmlNewParserCtxt(Environment& env) { return new_context(env, 0, 0, {}, std::nullopt); }

int32_t xmlParseDocument(Environment& env, GuestAddr ctxt) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return -1;
  return parse_context(env, ctxt, c->options) == 0 ? 0 : -1;
}

void reset(Environment& env, GuestAddr ctxt, ParserContext& c) {
  GuestMemory& mem = env.mem();
  if (GuestAddr doc = mem.read_u32(ctxt + kCtxtMyDoc)) xml_free_node(env, doc);
  mem.write_u32(ctxt + kCtxtMyDoc, 0);
  mem.write_u32(ctxt + kCtxtWellFormed, 1);
  c.bytes.clear();
  c.stopped = c.finished = false;
  c.error_set = false;
}

void xmlCtxtReset(Environment& env, GuestAddr ctxt) {
  if (ParserContext* c = context_of(env, ctxt)) reset(env, ctxt, *c);
}
int32_t xmlCtxtResetPush(Environment& env, GuestAddr ctxt, GuestAddr chunk, int32_t size, GuestAddr filename,
                         GuestAddr) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return 1;
  reset(env, ctxt, *c);
  c->bytes = xml_memory_bytes(env, chunk, size);
  c->url = url_text(env, filename);
  return 0;
}
int32_t xmlCtxtUseOptions(Environment& env, GuestAddr ctxt, int32_t options) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return -1;
  c->options = options;
  return 0;
}
void xmlStopParser(Environment& env, GuestAddr ctxt) {
  if (ParserContext* c = context_of(env, ctxt)) {
    c->stopped = true;
    env.mem().write_u32(ctxt + kCtxtWellFormed, 0);
  }
}
void xmlFreeParserCtxt(Environment& env, GuestAddr ctxt) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return;
  if (c->error_record) env.heap.free(c->error_record);
  env_state<ContextTable>(env).erase(ctxt);
  env.heap.free(ctxt);
}
GuestAddr xmlCtxtGetLastError(Environment& env, GuestAddr ctxt) {
  ParserContext* c = context_of(env, ctxt);
  return c && c->error_set ? c->error_record : 0;
}
void xmlCtxtResetLastError(Environment& env, GuestAddr ctxt) {
  if (ParserContext* c = context_of(env, ctxt)) c->error_set = false;
}

// The xmlCtxtRead forms parse into a new document the app receives (the context keeps none).
GuestAddr ctxt_read(Environment& env, GuestAddr ctxt, std::optional<std::string> bytes, std::optional<std::string> url,
                    int32_t options) {
  ParserContext* c = context_of(env, ctxt);
  if (!c || !bytes) return 0;
  reset(env, ctxt, *c);
  c->bytes = std::move(*bytes);
  c->url = std::move(url);
  if (parse_context(env, ctxt, options) != 0) return 0;
  GuestAddr doc = env.mem().read_u32(ctxt + kCtxtMyDoc);
  env.mem().write_u32(ctxt + kCtxtMyDoc, 0);
  return doc;
}
GuestAddr xmlCtxtReadMemory(Environment& env, GuestAddr ctxt, GuestAddr buffer, int32_t size, GuestAddr url,
                            GuestAddr, int32_t options) {
  if (!buffer) return 0;
  return ctxt_read(env, ctxt, xml_memory_bytes(env, buffer, size), url_text(env, url), options);
}
GuestAddr xmlCtxtReadDoc(Environment& env, GuestAddr ctxt, GuestAddr cur, GuestAddr url, GuestAddr, int32_t options) {
  if (!cur) return 0;
  return ctxt_read(env, ctxt, std::string(env.mem().cstr_bytes(cur)), url_text(env, url), options);
}
GuestAddr xmlCtxtReadFile(Environment& env, GuestAddr ctxt, GuestAddr path, GuestAddr, int32_t options) {
  return ctxt_read(env, ctxt, xml_read_guest_file(env, path), url_text(env, path), options);
}
GuestAddr xmlCtxtReadIO(Environment& env, GuestAddr ctxt, GuestAddr read_fn, GuestAddr close_fn, GuestAddr context,
                        GuestAddr url, GuestAddr, int32_t options) {
  return ctxt_read(env, ctxt, xml_read_io(env, read_fn, close_fn, context), url_text(env, url), options);
}
GuestAddr xmlCtxtReadFd(Environment& env, GuestAddr ctxt, int32_t fd, GuestAddr url, GuestAddr, int32_t options) {
  if (fd < 0) return 0;
  auto bytes = xml_read_io(env, dyld_lookup_symbol(env, "_read").value_or(0), 0, uint32_t(fd));
  return ctxt_read(env, ctxt, std::move(bytes), url_text(env, url), options);
}

// ---- error handlers

void xmlSetGenericErrorFunc(Environment& env, GuestAddr ctx, GuestAddr handler) {
  XmlState& s = xml_state(env);
  s.generic_error = {handler, ctx};
}
void xmlSetStructuredErrorFunc(Environment& env, GuestAddr ctx, GuestAddr handler) {
  XmlState& s = xml_state(env);
  s.structured_error = {handler, ctx};
}
// The handler cell the app passes back in: its value becomes the generic handler (0 restores
// standard error).
void initGenericErrorDefaultFunc(Environment& env, GuestAddr handler_cell) {
  XmlState& s = xml_state(env);
  s.generic_error = {handler_cell ? env.mem().read_u32(handler_cell) : 0, 0};
}

void xmlResetError(Environment& env, GuestAddr err) {
  if (!err) return;
  GuestMemory& mem = env.mem();
  for (GuestSize field : {xml_error::kMessage, xml_error::kFile, xml_error::kStr1, xml_error::kStr2, xml_error::kStr3})
    if (GuestAddr p = mem.read_u32(err + field)) env.heap.free(p);
  mem.fill(err, 0, xml_error::kSize);
  if (err == xml_state(env).last_error.record) xml_state(env).last_error.set = false;
}

int32_t xmlCopyError(Environment& env, GuestAddr from, GuestAddr to) {
  if (!from || !to) return -1;
  GuestMemory& mem = env.mem();
  std::vector<std::pair<GuestSize, std::optional<std::string>>> texts;
  for (GuestSize field : {xml_error::kMessage, xml_error::kFile, xml_error::kStr1, xml_error::kStr2, xml_error::kStr3}) {
    GuestAddr p = mem.read_u32(from + field);
    texts.emplace_back(field, p ? std::optional<std::string>(mem.cstr_bytes(p)) : std::nullopt);
  }
  xmlResetError(env, to);
  mem.copy_within(from, to, xml_error::kSize);
  for (auto& [field, t] : texts) mem.write_u32(to + field, t ? xml_alloc_guest_cstr(env, *t) : 0);
  return 0;
}

constexpr HostFunctionEntry kPushFunctions[] = {
    {"_xmlCreatePushParserCtxt", host_fn<&xmlCreatePushParserCtxt>},
    {"_xmlParseChunk", host_fn<&xmlParseChunk>},
    {"_xmlCreateMemoryParserCtxt", host_fn<&xmlCreateMemoryParserCtxt>},
    {"_xmlCreateDocParserCtxt", host_fn<&xmlCreateDocParserCtxt>},
    {"_xmlCreateFileParserCtxt", host_fn<&xmlCreateFileParserCtxt>},
    {"_xmlCreateIOParserCtxt", host_fn<&xmlCreateIOParserCtxt>},
    {"_xmlNewParserCtxt", host_fn<&xmlNewParserCtxt>},
    {"_xmlParseDocument", host_fn<&xmlParseDocument>},
    {"_xmlCtxtReset", host_fn<&xmlCtxtReset>},
    {"_xmlCtxtResetPush", host_fn<&xmlCtxtResetPush>},
    {"_xmlCtxtUseOptions", host_fn<&xmlCtxtUseOptions>},
    {"_xmlStopParser", host_fn<&xmlStopParser>},
    {"_xmlFreeParserCtxt", host_fn<&xmlFreeParserCtxt>},
    {"_xmlCtxtGetLastError", host_fn<&xmlCtxtGetLastError>},
    {"_xmlCtxtResetLastError", host_fn<&xmlCtxtResetLastError>},
    {"_xmlCtxtReadMemory", host_fn<&xmlCtxtReadMemory>},
    {"_xmlCtxtReadDoc", host_fn<&xmlCtxtReadDoc>},
    {"_xmlCtxtReadFile", host_fn<&xmlCtxtReadFile>},
    {"_xmlCtxtReadIO", host_fn<&xmlCtxtReadIO>},
    {"_xmlCtxtReadFd", host_fn<&xmlCtxtReadFd>},
    {"_xmlSetGenericErrorFunc", host_fn<&xmlSetGenericErrorFunc>},
    {"_xmlSetStructuredErrorFunc", host_fn<&xmlSetStructuredErrorFunc>},
    {"_initGenericErrorDefaultFunc", host_fn<&initGenericErrorDefaultFunc>},
    {"_xmlResetError", host_fn<&xmlResetError>},
    {"_xmlCopyError", host_fn<&xmlCopyError>},
};

}  // namespace

std::span<const HostFunctionEntry> libxml2_push_functions() { return kPushFunctions; }

}  // namespace vh
