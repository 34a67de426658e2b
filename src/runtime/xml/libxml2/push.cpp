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
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/content.h"
#include "runtime/xml/libxml2/parse.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

constexpr GuestSize kParserCtxtSize = 512;  // at least the library's xmlParserCtxt on the phone
// Byte offsets of four consecutive 32-bit fields at the start of the guest block. The app reads
// them directly from its own memory, so they have to stay in step with the layout it was compiled
// against.
constexpr GuestSize kCtxtSax = 0, kCtxtUserData = 4, kCtxtMyDoc = 8, kCtxtWellFormed = 12;
// The value an SAX2 handler holds in its word 27. Words 28 and up are read from a handler only
// when this mark is there, because an SAX1 handler ends after word 27.
constexpr uint32_t kSax2Magic = 0xDEEDBEAF;
// Word offsets of the xmlSAXHandler callbacks.
constexpr uint32_t kSaxWarning = 21, kSaxStartDocument = 12, kSaxEndDocument = 13, kSaxStartElement = 14, kSaxEndElement = 15,
                   kSaxCharacters = 17, kSaxPi = 19, kSaxComment = 20, kSaxError = 22, kSaxCdata = 25,
                   kSaxInitialized = 27, kSaxStartElementNs = 29, kSaxEndElementNs = 30, kSaxStructuredError = 31;
// The code a parse returns once xmlStopParser has been called, whether the stop came before the
// parse or from one of its callbacks.
constexpr uint32_t kErrUserStop = 111;

// Host-side half of a context, kept in a table under the guest block's address. bytes gathers
// input until a parse takes it, finished makes later chunks do nothing, and stopped ends event
// delivery. error_set decides whether the app sees error_record, so the block can be kept and
// reused while no error is reported.
struct ParserContext {
  std::string bytes;
  std::optional<std::string> url;
  int32_t options = 0;
  bool stopped = false;
  bool finished = false;
  GuestAddr error_record = 0;  // this context's copy of its last error, 0 until one
  bool error_set = false;
  uint32_t consumed = 0;  // the bytes the last parse read
};

using ContextTable = std::unordered_map<GuestAddr, ParserContext>;

// Gives null for an address that was never registered or has been freed, which is how the entry
// points recognise a foreign context. The pointer survives other contexts being added, since an
// unordered_map keeps its elements in place, but not the erase of this one. After guest code has
// run, look the context up again.
ParserContext* context_of(Environment& env, GuestAddr ctxt) {
  auto& t = env_state<ContextTable>(env);
  auto it = t.find(ctxt);
  return it == t.end() ? nullptr : &it->second;
}

// Creates both halves of a context: the zeroed guest block and the table entry. Every creating
// entry point comes through here with its input already read into host memory, so nothing later
// depends on the app's buffer.
GuestAddr new_context(Environment& env, GuestAddr sax, GuestAddr user_data, std::string bytes,
                      std::optional<std::string> url) {
  GuestAddr ctxt = env.heap.alloc(kParserCtxtSize);
  GuestMemory& mem = env.mem();
  mem.fill(ctxt, 0, kParserCtxtSize);
  mem.write_u32(ctxt + kCtxtSax, sax);
  // Without user data of its own, the app's callbacks receive the context itself as their first
  // argument.
  mem.write_u32(ctxt + kCtxtUserData, user_data ? user_data : ctxt);
  mem.write_u32(ctxt + kCtxtWellFormed, 1);
  ParserContext c;
  c.bytes = std::move(bytes);
  c.url = std::move(url);
  env_state<ContextTable>(env)[ctxt] = std::move(c);
  return ctxt;
}

// A null address gives no URL at all, which stays distinct from an empty string.
std::optional<std::string> url_text(Environment& env, GuestAddr url) {
  if (!url) return std::nullopt;
  return xml_read_text(env, url);
}

// The context keeps a copy of the error its parse recorded.
void keep_error(Environment& env, ParserContext& c) {
  // The block is allocated at the first error and overwritten by later ones. The record is copied
  // word for word, so its text pointers are the same ones the global record holds; the texts
  // themselves are not duplicated.
  GuestAddr global = xml_state(env).last_error.record;
  if (!global) return;
  if (!c.error_record) c.error_record = env.heap.alloc(xml_error::kSize);
  env.mem().copy_within(global, c.error_record, xml_error::kSize);
  c.error_set = true;
}

// ---- SAX events from a parsed tree

class SaxWalk {
 public:
  // Replays a finished tree as callbacks. The handler and user data addresses are read once here,
  // so a callback that changes those context fields does not affect the walk under way, while the
  // handler's words are read again at each call. The context must have a handler, since its mark
  // is read at once.
  SaxWalk(Environment& env, GuestAddr ctxt) : env_(env), ctxt_(ctxt), rec_(xml_records(env)) {
    GuestMemory& mem = env.mem();
    sax_ = mem.read_u32(ctxt + kCtxtSax);
    user_ = mem.read_u32(ctxt + kCtxtUserData);
    sax2_ = mem.read_u32(sax_ + 4 * kSaxInitialized) == kSax2Magic;
  }

  // Walks the tree in document order with an explicit stack, so deep nesting does not use up the
  // host's call stack. The stop flag is checked before each step and again before the
  // end-of-document event, so after xmlStopParser no further callback is made, not even the ones
  // closing open elements.
  void run(GuestAddr doc) {
    call(kSaxStartDocument, {user_});
    struct Step {
      GuestAddr node;
      bool leaving;
    };
    std::vector<Step> work;
    // Children are pushed last to first so that the first one is popped first.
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
          // The leaving step goes under the children, so the end event comes after all of them.
          // For <a><b/>t</a> the stack holds leave a, t, b after a has started, and the events are
          // start a, start b, end b, characters t, end a.
          work.push_back({s.node, true});
          for (GuestAddr c = last_child(s.node); c; c = rec_.prev(c)) work.push_back({c, false});
          break;
        case kXmlText: text(kSaxCharacters, s.node); break;
        // A handler without a CDATA callback gets the section's text as ordinary characters, so
        // the content is not lost.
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
      // The plain callback takes a printf-style format. Passing the message as the argument of
      // "%s" keeps percent signs in it from being read as conversions. The format string lives
      // only for the duration of the call.
      GuestAddr format = xml_alloc_guest_cstr(env_, "%s");
      call(kSaxError, {user_, format, env_.mem().read_u32(record + xml_error::kMessage)});
      env_.heap.free(format);
    }
  }

 private:
  GuestAddr fn(uint32_t word) { return env_.mem().read_u32(sax_ + 4 * word); }
  // An empty callback word means the app does not want the event, so it is skipped.
  void call(uint32_t word, std::initializer_list<uint32_t> args) {
    if (GuestAddr f = fn(word)) env_call_guest(env_, f, args);
  }
  // A callback may free the context it runs under; a context gone from the table counts as
  // stopped, which ends the walk without touching it.
  bool stopped() {
    ParserContext* c = context_of(env_, ctxt_);
    return !c || c->stopped;
  }
  GuestAddr last_child(GuestAddr n) { return rec_.last(n); }

  // Copies a host string into guest memory for the arguments of one event. free_temps releases it
  // as soon as the callback returns, so an app that wants to keep such a string has to copy it.
  GuestAddr temp(const std::string& s) {
    GuestAddr a = xml_alloc_guest_cstr(env_, s);
    temps_.push_back(a);
    return a;
  }
  void free_temps() {
    for (GuestAddr a : temps_) env_.heap.free(a);
    temps_.clear();
  }
  // Builds the name as written in the source: prefix p and name x give "p:x", while a node with no
  // namespace, or in a default one, gives just "x".
  std::string qname(GuestAddr node) {
    GuestAddr ns = rec_.ns(node);
    auto prefix = ns ? xml_ns_prefix_opt(env_, ns) : std::nullopt;
    return prefix ? *prefix + ":" + xml_node_name(env_, node) : xml_node_name(env_, node);
  }

  // Sends one start event in the form the handler takes: namespaced with separate name, prefix and
  // URI, or SAX1 with qualified names. An SAX2 handler without the namespaced callback falls
  // through to the SAX1 one. The argument arrays are guest blocks recorded in temps_, so the
  // single free_temps at the end covers both forms.
  void start_element(GuestAddr el) {
    GuestMemory& mem = env_.mem();
    auto attrs = xml_node_attribute_list(env_, el);
    if (sax2_ && fn(kSaxStartElementNs)) {
      std::vector<GuestAddr> decls;
      for (GuestAddr ns = rec_.ns_def(el); ns; ns = rec_.ns_next(ns)) decls.push_back(ns);
      // Two words for each declaration, prefix then URI, with a zero prefix for a default
      // namespace. The extra 4 bytes keep the size above zero when the element declares nothing.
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
        // The value is gathered into one string because an attribute's value may be spread over
        // several child nodes. The callback gets its bounds as two pointers, the second just past
        // the last byte: "abc" at address v gives v and v + 3.
        GuestAddr value = temp(xml_node_text_content(env_, a));
        GuestAddr w = GuestAddr(list + 20 * i);
        mem.write_u32(w, rec_.name(a));
        mem.write_u32(w + 4, ns ? rec_.ns_prefix(ns) : 0);
        mem.write_u32(w + 8, ns ? rec_.ns_href(ns) : 0);
        mem.write_u32(w + 12, value);
        mem.write_u32(w + 16, GuestAddr(value + mem.strlen(value)));
      }
      GuestAddr ns = rec_.ns(el);
      // The zero before the list is the number of attributes that came from defaults; the tree's
      // attributes are all reported as specified ones.
      call(kSaxStartElementNs, {user_, rec_.name(el), ns ? rec_.ns_prefix(ns) : 0, ns ? rec_.ns_href(ns) : 0,
                                uint32_t(decls.size()), namespaces, uint32_t(attrs.size()), 0, list});
    } else if (fn(kSaxStartElement)) {
      // Name and value pairs, the declarations first, ending in a NULL.
      std::vector<std::pair<std::string, std::string>> pairs;
      // SAX1 has no separate notion of namespaces, so declarations are passed as attributes. For
      // <a xmlns:p="u" p:x="1"> the array is "xmlns:p", "u", "p:x", "1", 0: two pairs in 20 bytes,
      // with the closing NULL at offset 16.
      for (GuestAddr ns = rec_.ns_def(el); ns; ns = rec_.ns_next(ns)) {
        auto prefix = xml_ns_prefix_opt(env_, ns);
        pairs.emplace_back(prefix ? "xmlns:" + *prefix : "xmlns", xml_node_name_opt(env_, ns).value_or(""));
      }
      for (GuestAddr a : attrs) pairs.emplace_back(qname(a), xml_node_text_content(env_, a));
      // An element with neither attributes nor declarations passes a null array rather than one
      // holding only the terminator.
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

  // Chooses between the two forms by the same order of tests as start_element, here on the end
  // callbacks.
  void end_element(GuestAddr el) {
    if (sax2_ && fn(kSaxEndElementNs)) {
      GuestAddr ns = rec_.ns(el);
      call(kSaxEndElementNs, {user_, rec_.name(el), ns ? rec_.ns_prefix(ns) : 0, ns ? rec_.ns_href(ns) : 0});
    } else if (fn(kSaxEndElement)) {
      call(kSaxEndElement, {user_, temp(qname(el))});
    }
    free_temps();
  }

  // Passes the node's own string with its length in bytes, not characters: "é" in UTF-8 counts as
  // 2. A node without content gives no event.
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
// With keep_doc, the tree of a parse with a handler becomes myDoc too (a default handler's).
int32_t parse_context(Environment& env, GuestAddr ctxt, int32_t options, bool keep_doc = false) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return -1;
  if (c->stopped) return int32_t(kErrUserStop);
  // From here on xmlParseChunk ignores further chunks until a reset clears the flag.
  c->finished = true;
  // The input is moved out before parsing, so app code called during the parse can touch the
  // context without changing the text being read.
  std::string bytes = std::move(c->bytes);
  c->bytes.clear();
  // The parser takes the whole input at once, so the count is its full length, even if the
  // document then turns out to be malformed.
  c->consumed = uint32_t(std::min<size_t>(bytes.size(), UINT32_MAX));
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
  // Written before the events go out, because a callback may call xmlStopParser, which sets the
  // field to 0; writing it afterwards would undo that.
  mem.write_u32(ctxt + kCtxtWellFormed, 1);
  if (sax) {
    SaxWalk(env, ctxt).run(doc);
    // The callbacks may have freed the context, so it is looked up anew. If it is gone, the tree
    // is freed even with keep_doc, because there is no myDoc field left to hold it.
    ParserContext* after = context_of(env, ctxt);
    if (keep_doc && after)
      mem.write_u32(ctxt + kCtxtMyDoc, doc);
    else
      xml_free_node(env, doc);
    return after && after->stopped ? int32_t(kErrUserStop) : 0;
  }
  // Without a handler the tree now belongs to myDoc. A later reset frees it, so whoever wants to
  // keep it must take it out and clear the field first.
  mem.write_u32(ctxt + kCtxtMyDoc, doc);
  return 0;
}

// ---- entry points

GuestAddr xmlCreatePushParserCtxt(Environment& env, GuestAddr sax, GuestAddr user_data, GuestAddr chunk, int32_t size,
                                  GuestAddr filename) {
  return new_context(env, sax, user_data, xml_memory_bytes(env, chunk, size), url_text(env, filename));
}

// Returns 0 while it gathers, so malformed input is not reported before the last chunk. With "<a>"
// then "</a>" and terminate on the second call, the parser sees "<a></a>" once, and that call
// returns its result. Chunks after the end are dropped and also return 0.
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
// The path also serves as the document's URL. A file that cannot be read gives no context at all.
GuestAddr xmlCreateFileParserCtxt(Environment& env, GuestAddr path) {
  auto bytes = xml_read_guest_file(env, path);
  if (!bytes) return 0;
  return new_context(env, 0, 0, std::move(*bytes), url_text(env, path));
}
// The callbacks are run to the end of the input here, not during the later parse, so the app's
// stream is used up by the time it receives the context. The encoding argument is not used.
GuestAddr xmlCreateIOParserCtxt(Environment& env, GuestAddr sax, GuestAddr user_data, GuestAddr read_fn,
                                GuestAddr close_fn, GuestAddr context, int32_t) {
  auto bytes = xml_read_io(env, read_fn, close_fn, context);
  if (!bytes) return 0;
  return new_context(env, sax, user_data, std::move(*bytes), std::nullopt);
}
GuestAddr xmlNewParserCtxt(Environment& env) { return new_context(env, 0, 0, {}, std::nullopt); }

// Narrows the result to 0 or -1: an error number or a stop both become -1, and the details stay in
// the context's last error.
int32_t xmlParseDocument(Environment& env, GuestAddr ctxt) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return -1;
  return parse_context(env, ctxt, c->options) == 0 ? 0 : -1;
}

// Readies a context for another document. The old tree is freed with it, so a document the app
// still uses must have been taken out of myDoc. The handler, user data, options and URL stay, as
// does the error block, which is only hidden until the next error fills it.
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
// Like a reset followed by a first chunk: the new input and URL replace the old ones, and parsing
// again waits for the terminating xmlParseChunk.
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
// Only raises a flag; the event walk sees it before its next step and parse_context turns it into
// 111. The flag lasts until a reset, so later chunks are refused with the same code.
void xmlStopParser(Environment& env, GuestAddr ctxt) {
  if (ParserContext* c = context_of(env, ctxt)) {
    c->stopped = true;
    env.mem().write_u32(ctxt + kCtxtWellFormed, 0);
  }
}
// Leaves myDoc alone: the tree outlives its context and is the app's to free. Of the error copy
// only the block is freed, since its texts are shared with the global record. An address not in
// the table is ignored, so freeing twice does nothing the second time.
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
  // The reset also lifts an earlier stop or finish, which would otherwise keep the context from
  // parsing again. It comes before the new bytes are stored because it clears the buffer.
  reset(env, ctxt, *c);
  c->bytes = std::move(*bytes);
  c->url = std::move(url);
  // The options given apply to this parse only and are not stored in the context.
  if (parse_context(env, ctxt, options) != 0) return 0;
  GuestAddr doc = env.mem().read_u32(ctxt + kCtxtMyDoc);
  // Clearing the field hands the tree to the caller; left in place, the next reset would free a
  // document the app is using.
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
  // The guest's own read function has the same shape as a read callback (handle, buffer, length),
  // so the descriptor is passed as the callback's context. No close callback is given, which
  // leaves the descriptor for the app to close.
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

// Frees the texts the record owns, then zeroes it, so a second reset finds no pointers to free.
// For the global record the set flag is lowered too, so that the host state agrees with the
// emptied block.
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
  // The texts are read into host strings before the target is reset, because the reset frees the
  // target's texts and the source may share them.
  std::vector<std::pair<GuestSize, std::optional<std::string>>> texts;
  for (GuestSize field : {xml_error::kMessage, xml_error::kFile, xml_error::kStr1, xml_error::kStr2, xml_error::kStr3}) {
    GuestAddr p = mem.read_u32(from + field);
    texts.emplace_back(field, p ? std::optional<std::string>(mem.cstr_bytes(p)) : std::nullopt);
  }
  xmlResetError(env, to);
  mem.copy_within(from, to, xml_error::kSize);
  // Replaces the pointers that came over with the copied block by fresh strings. Otherwise both
  // records would own the same texts, and resetting each would free them twice.
  for (auto& [field, t] : texts) mem.write_u32(to + field, t ? xml_alloc_guest_cstr(env, *t) : 0);
  return 0;
}

// ---- the SAX entry points and the other parse forms

// Every callback of a default handler (xmlSAXVersion) is this one function, which does nothing:
// a handler whose element callback is it builds the document as the tree entry points do.
void sax_default(Environment&) {}
struct SaxDefaults {
  GuestAddr fn = 0;
};
// Registered once for each environment and then remembered. The address has to stay the same,
// because builds_tree recognises a default handler by comparing against it.
GuestAddr sax_default_fn(Environment& env) {
  GuestAddr& fn = env_state<SaxDefaults>(env).fn;
  if (!fn) fn = dyld_trampoline_address(dyld_register_host_trampoline(env, "<SAX default>", host_fn<&sax_default>));
  return fn;
}

// Fills a handler for SAX version 1 (28 words) or 2 (32 words, the element callbacks namespaced).
int32_t xmlSAXVersion(Environment& env, GuestAddr hdlr, int32_t version) {
  if (!hdlr || (version != 1 && version != 2)) return -1;
  GuestMemory& mem = env.mem();
  GuestAddr d = sax_default_fn(env);
  // Fills words 0 to 26. Version 2 then takes out the two SAX1 element callbacks and sets the
  // namespaced pair instead. Words past 27 are written only for version 2, since a version 1
  // handler has no room for them.
  for (uint32_t k = 0; k < kSaxInitialized; k++) mem.write_u32(hdlr + 4 * k, d);
  if (version == 2) {
    mem.write_u32(hdlr + 4 * kSaxStartElement, 0);
    mem.write_u32(hdlr + 4 * kSaxEndElement, 0);
    mem.write_u32(hdlr + 4 * kSaxStartElementNs, d);
    mem.write_u32(hdlr + 4 * kSaxEndElementNs, d);
    mem.write_u32(hdlr + 4 * kSaxStructuredError, 0);
    mem.write_u32(hdlr + 4 * kSaxInitialized, kSax2Magic);
  } else {
    mem.write_u32(hdlr + 4 * kSaxInitialized, 1);
  }
  return 0;
}
// Without warnings wanted, the warning callback is cleared after the fill.
void xmlSAX2InitDefaultSAXHandler(Environment& env, GuestAddr hdlr, int32_t warning) {
  if (xmlSAXVersion(env, hdlr, 2) == 0 && !warning) env.mem().write_u32(hdlr + 4 * kSaxWarning, 0);
}

// Decides from the start-element callback alone, in whichever form the handler's mark selects. An
// app may therefore replace other callbacks of a default handler and still get a tree; replacing
// the element callback means it takes the events itself and gets no document.
bool builds_tree(Environment& env, GuestAddr sax) {
  if (!sax) return true;
  GuestMemory& mem = env.mem();
  bool sax2 = mem.read_u32(sax + 4 * kSaxInitialized) == kSax2Magic;
  return mem.read_u32(sax + 4 * (sax2 ? kSaxStartElementNs : kSaxStartElement)) == sax_default_fn(env);
}

// The document of a parse with the handler: built when the handler is none or a default one,
// and kept when the input was well formed. The tree parser stops at the first error, so recovery
// gives no partial tree.
GuestAddr sax_parse(Environment& env, GuestAddr sax, std::optional<std::string> bytes, std::optional<std::string> url) {
  if (!bytes) return 0;
  GuestAddr ctxt = new_context(env, sax, 0, std::move(*bytes), std::move(url));
  // The result is not needed here: a failed parse leaves myDoc at the 0 it was created with, so
  // the caller gets a null document.
  parse_context(env, ctxt, 0, builds_tree(env, sax));
  GuestMemory& mem = env.mem();
  GuestAddr doc = mem.read_u32(ctxt + kCtxtMyDoc);
  mem.write_u32(ctxt + kCtxtMyDoc, 0);
  xmlFreeParserCtxt(env, ctxt);
  return doc;
}
// The recovery flag and the data pointer are accepted for the signature's sake and do not change
// the parse.
GuestAddr xmlSAXParseMemoryWithData(Environment& env, GuestAddr sax, GuestAddr buffer, int32_t size, int32_t,
                                    GuestAddr) {
  if (!buffer) return 0;
  return sax_parse(env, sax, xml_memory_bytes(env, buffer, size), std::nullopt);
}
GuestAddr xmlSAXParseMemory(Environment& env, GuestAddr sax, GuestAddr buffer, int32_t size, int32_t recovery) {
  return xmlSAXParseMemoryWithData(env, sax, buffer, size, recovery, 0);
}
GuestAddr xmlSAXParseDoc(Environment& env, GuestAddr sax, GuestAddr cur, int32_t) {
  if (!cur) return 0;
  return sax_parse(env, sax, std::string(env.mem().cstr_bytes(cur)), std::nullopt);
}
GuestAddr xmlSAXParseFileWithData(Environment& env, GuestAddr sax, GuestAddr path, int32_t, GuestAddr) {
  return sax_parse(env, sax, xml_read_guest_file(env, path), url_text(env, path));
}
GuestAddr xmlSAXParseFile(Environment& env, GuestAddr sax, GuestAddr path, int32_t recovery) {
  return xmlSAXParseFileWithData(env, sax, path, recovery, 0);
}
// The recover forms run the ordinary parse without a handler, so malformed input gives 0 here as
// well.
GuestAddr xmlRecoverMemory(Environment& env, GuestAddr buffer, int32_t size) {
  return xmlSAXParseMemory(env, 0, buffer, size, 1);
}
GuestAddr xmlRecoverDoc(Environment& env, GuestAddr cur) { return xmlSAXParseDoc(env, 0, cur, 1); }
GuestAddr xmlRecoverFile(Environment& env, GuestAddr path) { return xmlSAXParseFile(env, 0, path, 1); }

// 0 when the input is well formed, else its error number (-1 when it could not be read).
int32_t sax_user_parse(Environment& env, GuestAddr sax, GuestAddr user_data, std::optional<std::string> bytes,
                       std::optional<std::string> url) {
  if (!bytes) return -1;
  GuestAddr ctxt = new_context(env, sax, user_data, std::move(*bytes), std::move(url));
  int32_t result = parse_context(env, ctxt, 0);
  if (GuestAddr doc = env.mem().read_u32(ctxt + kCtxtMyDoc)) xml_free_node(env, doc);
  env.mem().write_u32(ctxt + kCtxtMyDoc, 0);
  xmlFreeParserCtxt(env, ctxt);
  return result;
}
int32_t xmlSAXUserParseMemory(Environment& env, GuestAddr sax, GuestAddr user_data, GuestAddr buffer, int32_t size) {
  if (!buffer) return -1;
  return sax_user_parse(env, sax, user_data, xml_memory_bytes(env, buffer, size), std::nullopt);
}
int32_t xmlSAXUserParseFile(Environment& env, GuestAddr sax, GuestAddr user_data, GuestAddr path) {
  return sax_user_parse(env, sax, user_data, xml_read_guest_file(env, path), url_text(env, path));
}

// Takes an app-allocated context into use as a fresh one (its leading fields written).
int32_t xmlInitParserCtxt(Environment& env, GuestAddr ctxt) {
  if (!ctxt) return -1;
  GuestMemory& mem = env.mem();
  // A context already in the table may own a tree, which the reset frees. For a new block the old
  // content is unknown memory, so its myDoc word must not be read; the entry is simply created and
  // the fields are written below.
  if (ParserContext* c = context_of(env, ctxt)) reset(env, ctxt, *c);
  else env_state<ContextTable>(env)[ctxt] = ParserContext{};
  mem.write_u32(ctxt + kCtxtSax, 0);
  mem.write_u32(ctxt + kCtxtUserData, ctxt);
  mem.write_u32(ctxt + kCtxtMyDoc, 0);
  mem.write_u32(ctxt + kCtxtWellFormed, 1);
  return 0;
}
// An unknown context gives -1, so the count is capped at the largest positive int and cannot turn
// negative.
int32_t xmlByteConsumed(Environment& env, GuestAddr ctxt) {
  ParserContext* c = context_of(env, ctxt);
  return c ? int32_t(std::min<uint32_t>(c->consumed, INT32_MAX)) : -1;
}

// Content parsed in the scope of a node: the text inside a wrapper element that declares the
// namespaces in scope; the wrapper's children become the list (their namespaces those in scope,
// their document the given one). 0 and the list, or the parse's error number.
int32_t parse_content(Environment& env, std::string_view text, GuestAddr doc, GuestAddr scope, int32_t options,
                      GuestAddr* list) {
  XmlRecords r = xml_records(env);
  std::string wrapped = "<chunk";
  for (GuestAddr ns : scope ? xml_ns_in_scope(env, scope) : std::vector<GuestAddr>()) {
    auto prefix = xml_ns_prefix_opt(env, ns);
    wrapped += prefix ? " xmlns:" + *prefix + "=\"" : std::string(" xmlns=\"");
    // The URI stands between double quotes, so it has to be escaped to keep the wrapper well
    // formed.
    wrapped += xml_escape_text(xml_node_name_opt(env, ns).value_or(""), true) + "\"";
  }
  wrapped += ">";
  wrapped += text;
  wrapped += "</chunk>";
  GuestAddr temp = xml_parse_document(env, wrapped, std::nullopt, options);
  if (!temp) {
    GuestAddr e = xml_state(env).last_error.record;
    return e ? int32_t(env.mem().read_u32(e + xml_error::kCode)) : -1;
  }
  // Comments or other nodes may come before the root, so the first element is the wrapper.
  GuestAddr root = r.children(temp);
  while (root && r.type(root) != kXmlElement) root = r.next(root);
  // Maps each of the wrapper's namespace records to the one with the same prefix visible at the
  // scope. The wrapper's records are freed with the temporary tree, so a node still pointing at
  // one would be left with a dangling namespace. With no scope the wrapper declares nothing and
  // the map is empty.
  std::unordered_map<GuestAddr, GuestAddr> remap;
  for (GuestAddr ns = root ? r.ns_def(root) : 0; ns; ns = r.ns_next(ns))
    remap[ns] = xml_search_ns(env, doc, scope, xml_ns_prefix_opt(env, ns));
  GuestAddr first = root ? r.children(root) : 0;
  std::vector<GuestAddr> top;
  // The children are listed before any is unlinked, because unlinking takes a node out of the
  // sibling chain this loop follows.
  for (GuestAddr c = first; c; c = r.next(c)) top.push_back(c);
  for (GuestAddr c : top) xml_unlink(env, c);
  for (size_t i = 0; i < top.size(); i++) {
    // Unlinking separated the nodes, so the sibling links are rebuilt here in the original order;
    // the list is then walked from its first node.
    if (i) {
      r.set_next(top[i - 1], top[i]);
      r.set_prev(top[i], top[i - 1]);
    }
    xml_set_tree_doc(env, top[i], doc);
    // Visits the subtree with its own stack. Only elements are handled, as they and their
    // attributes carry the namespaces. One declared inside the content is not in the map and stays
    // as it is.
    std::vector<GuestAddr> pending{top[i]};
    while (!pending.empty()) {
      GuestAddr n = pending.back();
      pending.pop_back();
      if (r.type(n) != kXmlElement) continue;
      if (auto it = remap.find(r.ns(n)); it != remap.end()) r.set_ns(n, it->second);
      for (GuestAddr a : xml_node_attribute_list(env, n))
        if (auto it = remap.find(r.ns(a)); it != remap.end()) r.set_ns(a, it->second);
      for (GuestAddr c = r.children(n); c; c = r.next(c)) pending.push_back(c);
    }
  }
  // Must come after the moves and the remapping: it frees the wrapper, its namespace records and
  // whatever is still attached to them.
  xml_free_node(env, temp);
  if (list)
    *list = top.empty() ? 0 : top.front();
  else
    for (GuestAddr c : top) xml_free_node(env, c);
  return 0;
}

int32_t xmlParseBalancedChunkMemory(Environment& env, GuestAddr doc, GuestAddr, GuestAddr, int32_t depth,
                                    GuestAddr string, GuestAddr lst) {
  // Cleared first, so that every early return leaves the app with an empty list. A null lst is
  // allowed: the text is then only checked and its nodes are freed.
  if (lst) env.mem().write_u32(lst, 0);
  if (depth > 40) return 89;  // entity loop
  if (!string) return -1;
  GuestAddr list = 0;
  int32_t result = parse_content(env, env.mem().cstr_bytes(string), doc, 0, 0, lst ? &list : nullptr);
  if (lst) env.mem().write_u32(lst, list);
  return result;
}
int32_t xmlParseInNodeContext(Environment& env, GuestAddr node, GuestAddr data, int32_t len, int32_t options,
                              GuestAddr lst) {
  constexpr int32_t kInternalError = 1;
  XmlRecords r = xml_records(env);
  // Here, unlike in xmlParseBalancedChunkMemory, the list pointer is required, so it is tested
  // before it is written.
  if (!lst || !node || !data || len < 0) return kInternalError;
  env.mem().write_u32(lst, 0);
  uint32_t type = r.type(node);
  if (type != kXmlElement && type != kXmlAttribute && type != kXmlText && type != kXmlCdata &&
      type != kXmlEntityRef && type != kXmlPi && type != kXmlComment && type != kXmlDocument)
    return kInternalError;
  // The scope is the nearest element or document at or above the node.
  XmlVisited up(env);
  // A text node inside <b> takes b as its scope, so prefixes visible at b work in the data. A node
  // detached from any element or document runs out of parents and gives the internal error.
  while (node && r.type(node) != kXmlElement && r.type(node) != kXmlDocument) {
    up.visit(node);
    node = r.parent(node);
  }
  if (!node) return kInternalError;
  bool element = r.type(node) == kXmlElement;
  GuestAddr doc = element ? r.doc(node) : node;
  GuestAddr list = 0;
  // A document node brings no namespaces, so it is passed as the target document with no scope.
  int32_t result = parse_content(env, xml_memory_bytes(env, data, len), doc, element ? node : 0, options, &list);
  env.mem().write_u32(lst, list);
  return result;
}
// The context's input as an external parsed entity (a text declaration, then content): the
// content becomes the children of a new myDoc.
int32_t xmlParseExtParsedEnt(Environment& env, GuestAddr ctxt) {
  ParserContext* c = context_of(env, ctxt);
  if (!c) return -1;
  std::string bytes = std::move(c->bytes);
  c->bytes.clear();
  c->consumed = uint32_t(std::min<size_t>(bytes.size(), UINT32_MAX));
  std::string_view text = bytes;
  // An XML declaration is allowed only at the very start of a document, and parse_content puts its
  // wrapper's start tag in front, so it has to be cut off. From <?xml encoding="UTF-8"?>abc only
  // abc is left; the 2 skips the closing mark.
  if (text.starts_with("<?xml")) {
    size_t end = text.find("?>");
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
  }
  GuestAddr doc = xml_make_doc(env, "1.0");
  GuestAddr list = 0;
  int32_t result = parse_content(env, text, doc, 0, c->options, &list);
  GuestMemory& mem = env.mem();
  // On failure the new document is dropped, while a tree already in myDoc stays where it is.
  if (result) {
    xml_free_node(env, doc);
    if (ParserContext* again = context_of(env, ctxt)) keep_error(env, *again);
    mem.write_u32(ctxt + kCtxtWellFormed, 0);
    return -1;
  }
  XmlRecords r = xml_records(env);
  // The next sibling is read before the links are cleared, as the loop would otherwise end after
  // the first node. Clearing them lets each node be appended as a single one instead of dragging
  // its old chain along.
  for (GuestAddr n = list; n;) {
    GuestAddr next = r.next(n);
    r.set_next(n, 0);
    r.set_prev(n, 0);
    xml_append_child(env, doc, n);
    n = next;
  }
  // The old tree is freed only once its replacement is complete.
  if (GuestAddr old = mem.read_u32(ctxt + kCtxtMyDoc)) xml_free_node(env, old);
  mem.write_u32(ctxt + kCtxtMyDoc, doc);
  mem.write_u32(ctxt + kCtxtWellFormed, 1);
  return 0;
}

// Binds each guest symbol to its host function. The names carry the leading underscore that C
// symbols have on Apple platforms; a function missing from this table is not offered to the app
// from here.
constexpr HostFunctionEntry kPushFunctions[] = {
    {"_xmlSAXVersion", host_fn<&xmlSAXVersion>},
    {"_xmlSAX2InitDefaultSAXHandler", host_fn<&xmlSAX2InitDefaultSAXHandler>},
    {"_xmlSAXParseMemory", host_fn<&xmlSAXParseMemory>},
    {"_xmlSAXParseMemoryWithData", host_fn<&xmlSAXParseMemoryWithData>},
    {"_xmlSAXParseDoc", host_fn<&xmlSAXParseDoc>},
    {"_xmlSAXParseFile", host_fn<&xmlSAXParseFile>},
    {"_xmlSAXParseFileWithData", host_fn<&xmlSAXParseFileWithData>},
    {"_xmlRecoverMemory", host_fn<&xmlRecoverMemory>},
    {"_xmlRecoverDoc", host_fn<&xmlRecoverDoc>},
    {"_xmlRecoverFile", host_fn<&xmlRecoverFile>},
    {"_xmlSAXUserParseMemory", host_fn<&xmlSAXUserParseMemory>},
    {"_xmlSAXUserParseFile", host_fn<&xmlSAXUserParseFile>},
    {"_xmlInitParserCtxt", host_fn<&xmlInitParserCtxt>},
    {"_xmlByteConsumed", host_fn<&xmlByteConsumed>},
    {"_xmlParseBalancedChunkMemory", host_fn<&xmlParseBalancedChunkMemory>},
    {"_xmlParseInNodeContext", host_fn<&xmlParseInNodeContext>},
    {"_xmlParseExtParsedEnt", host_fn<&xmlParseExtParsedEnt>},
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

// The span refers to a constant array with static lifetime, so the caller may keep it.
std::span<const HostFunctionEntry> libxml2_push_functions() { return kPushFunctions; }

}  // namespace vh
