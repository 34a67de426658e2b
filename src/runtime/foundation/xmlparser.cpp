// NSXMLParser: parse first reads the whole document into events with the XML pull reader, then
// delivers them to the delegate in order, each inside its own autorelease pool, and ends with
// the end of the document or the error.
#include "runtime/foundation/xmlparser.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/string.h"
#include "common/xml_reader.h"
#include "common/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// Turns a document held as bytes into delegate messages, with the state below attached to the
// guest's parser object and reached through parser_state. An initializer stores the bytes; parse
// copies them, lets read_events record events and possibly a failure, and has deliver make guest
// objects of each event and send them through tell_delegate. A failure met while reading is
// reported only after the events before it. The delegate, the abort flag and the namespace option
// are looked up again for each event, because the delegate's code may change them during a
// message.
struct XmlParserState {
  std::vector<uint8_t> document;
  GuestAddr delegate = 0;     // not retained
  GuestAddr parser_error = 0; // retained
  // Both are 0 until parse sets them and count from 1 afterwards.
  uint32_t line = 0, column = 0;
  bool process_namespaces = false;
  // Set by abortParsing and cleared when parse starts, so an abort requested before parse has no
  // effect.
  bool aborted = false;
};
VH_HOST_STATE_ACCESSORS(XmlParserState, nsxmlparser)

namespace {

// Creates default state on first use, so the methods also work on an object whose initializer
// stored nothing. Do not keep the reference across a message to the guest, which may free the
// parser.
XmlParserState& parser_state(Environment& env, GuestAddr self) {
  ObjcRuntime& rt = objc_runtime(env);
  if (XmlParserState* s = objc_host_object_get_nsxmlparser(rt, self)) return *s;
  return objc_host_object_insert_nsxmlparser(rt, self, XmlParserState{});
}

// Events own their strings, because they are delivered only after the reader has gone through the
// whole document.
struct XmlParseEvent {
  enum Kind : uint8_t { StartElement, EndElement, Text, CData, Comment, ProcessingInstruction } kind;
  // Byte position in the reader's text; parse turns it into a line and column just before
  // delivery.
  size_t offset;
  std::string name;  // element name, PI target; the text of Text, CData and Comment
  std::string data;  // PI data
  std::vector<std::pair<std::string, std::string>> attributes;
};

struct XmlParseFailure {
  std::string message;
  int32_t code;
  size_t offset;
};

// Form feed counts as white space outside the root as well.
bool blank_outside_root(std::string_view bytes) {
  // An empty run is blank too. The test goes byte by byte, so white space outside ASCII, such as a
  // no-break space, is not blank.
  for (char c : bytes)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  return true;
}

// The reading phase: every event up to the first failure.
std::optional<XmlParseFailure> read_events(XmlReader& reader, std::vector<XmlParseEvent>& events) {
  XmlEvent ev;
  XmlReaderError error;
  std::vector<XmlAttribute> raw;
  std::string text, message;
  // Number of open elements. A root holding one empty element takes it to 1, leaves it there for
  // the empty tag and brings it back to 0 at the root's end tag.
  long depth = 0;
  // Needed beside depth, which is 0 both before the root and after it.
  bool root_seen = false;
  while (true) {
    // Events already recorded stay in the vector, so the delegate still gets them before the
    // error.
    if (!reader.next(ev, error)) return XmlParseFailure{std::move(error.message), 111, error.offset};
    switch (ev.kind) {
      case XmlEventKind::StartTag:
      case XmlEventKind::EmptyTag: {
        // A tag whose attributes cannot be read fails here, before its start event is recorded.
        if (!xml_read_attributes(ev, raw, message)) return XmlParseFailure{std::move(message), 65, ev.offset};
        XmlParseEvent start{XmlParseEvent::StartElement, ev.offset, utf8_lossy(ev.name), {}, {}};
        start.attributes.reserve(raw.size());
        for (const XmlAttribute& a : raw) {
          // A value that does not decode is passed on empty.
          if (!xml_unescape(a.value, ev.offset + a.value_offset, text, message)) text.clear();
          start.attributes.emplace_back(utf8_lossy(a.name), text);
        }
        root_seen = true;
        // Copied before start is moved away, because an empty tag needs the name again for its end
        // event.
        std::string name = start.name;
        events.push_back(std::move(start));
        // An empty tag gives a start and an end event at the same offset and leaves depth alone.
        if (ev.kind == XmlEventKind::EmptyTag)
          events.push_back({XmlParseEvent::EndElement, ev.offset, std::move(name), {}, {}});
        else
          depth++;
        break;
      }
      case XmlEventKind::EndTag:
        events.push_back({XmlParseEvent::EndElement, ev.offset, utf8_lossy(ev.name), {}, {}});
        depth--;
        break;
      case XmlEventKind::Text:
        // Text inside an element is unescaped and recorded; outside the root white space is
        // dropped without an event and anything else is a failure, before the root as well as
        // after it.
        if (depth > 0) {
          if (!xml_unescape(ev.body, ev.offset, text, message)) return XmlParseFailure{std::move(message), 68, ev.offset};
          events.push_back({XmlParseEvent::Text, ev.offset, std::move(text), {}, {}});
        } else if (!blank_outside_root(ev.body)) {
          return XmlParseFailure{"Extra content at the end of the document", 5, ev.offset};
        }
        break;
      case XmlEventKind::CData:
        // Kept as raw bytes, neither unescaped, since CDATA has no entities, nor made valid UTF-8,
        // since deliver can hand the bytes over as data.
        events.push_back({XmlParseEvent::CData, ev.offset, std::string(ev.body), {}, {}});
        break;
      case XmlEventKind::Comment:
        events.push_back({XmlParseEvent::Comment, ev.offset, utf8_lossy(ev.body), {}, {}});
        break;
      case XmlEventKind::Pi: {
        XmlParseEvent pi{XmlParseEvent::ProcessingInstruction, ev.offset, {}, {}, {}};
        xml_split_pi(ev.body, true, pi.name, pi.data);
        events.push_back(std::move(pi));
        break;
      }
      // These give no event, yet the lines they take up still count, because positions are worked
      // out from offsets in the whole text.
      case XmlEventKind::XmlDecl:
      case XmlEventKind::Doctype:
        break;
      case XmlEventKind::End:
        // Tested before depth: a document of comments alone has depth 0 but is still reported as
        // empty, after its comments are delivered.
        if (!root_seen) return XmlParseFailure{"Document is empty", 4, ev.offset};
        if (depth != 0) return XmlParseFailure{"Premature end of data", 5, ev.offset};
        return std::nullopt;
    }
  }
}

// Line and column of offsets met in increasing order, counted from where the last one ended;
// an offset before it starts again from the beginning.
class XmlLineCounter {
 public:
  explicit XmlLineCounter(std::string_view text) : text_(text) {}
  std::pair<uint32_t, uint32_t> at(size_t offset) {
    // An offset past the end is treated as the end, which keeps the loop inside the text.
    offset = std::min(offset, text_.size());
    if (offset < pos_) pos_ = 0, line_ = 1, line_start_ = 0;
    for (; pos_ < offset; pos_++)
      if (text_[pos_] == '\n') line_++, line_start_ = pos_ + 1;
    return {line_, uint32_t(offset - line_start_ + 1)};
  }

 private:
  // Only a view: the text must outlive the counter.
  std::string_view text_;
  size_t pos_ = 0, line_start_ = 0;
  uint32_t line_ = 1;
};

// Sends the message when the delegate, read anew, has a method for it on its class chain.
bool delegate_has(Environment& env, GuestAddr self, GuestAddr sel, GuestAddr& delegate) {
  delegate = parser_state(env, self).delegate;
  // Stops here for a nil delegate, before its class word would be read from address 0.
  if (!delegate) return false;
  return objc_cached_method_lookup(objc_runtime(env), env.mem().read_u32(delegate), sel).has_value();
}

void tell_delegate(Environment& env, GuestAddr self, std::string_view selector, std::initializer_list<uint32_t> more) {
  GuestAddr sel = objc_intern_selector(env, selector);
  GuestAddr delegate;
  if (!delegate_has(env, self, sel, delegate)) return;
  // The parser itself is the first argument of each delegate message; more holds the rest in the
  // order of the selector's parts.
  std::vector<uint32_t> args{self};
  args.insert(args.end(), more.begin(), more.end());
  objc_send_message(env, delegate, sel, args);
}

// (element name, namespace URI, qualified name) of a recorded name.
std::array<GuestAddr, 3> name_triple(Environment& env, bool process_namespaces, const std::string& name) {
  // Without namespace processing the whole recorded name is the element name, and the other two
  // arguments are nil.
  if (!process_namespaces) return {ns_string_new_autoreleased(env, name), 0, 0};
  // With processing on, a:b gives the local name b and the qualified name a:b; a name without a
  // colon is used whole for both.
  size_t colon = name.rfind(':');
  std::string_view local = colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1);
  return {ns_string_new_autoreleased(env, local), ns_string_new_autoreleased(env, ""), ns_string_new_autoreleased(env, name)};
}

void deliver(Environment& env, GuestAddr self, const XmlParseEvent& ev) {
  // Read for each event, so a change the delegate makes takes effect from the next event on.
  bool ns = parser_state(env, self).process_namespaces;
  switch (ev.kind) {
    case XmlParseEvent::StartElement: {
      std::vector<NsPair> pairs;
      pairs.reserve(ev.attributes.size());
      for (const auto& [name, value] : ev.attributes)
        pairs.emplace_back(ns_string_new_autoreleased(env, name), ns_string_new_autoreleased(env, value));
      // The new dictionary's reference goes to the pool that parse opened around this event. One
      // is built for each start tag, even without attributes.
      GuestAddr dict = objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
      auto [local, uri, qname] = name_triple(env, ns, ev.name);
      tell_delegate(env, self, "parser:didStartElement:namespaceURI:qualifiedName:attributes:", {local, uri, qname, dict});
      break;
    }
    case XmlParseEvent::EndElement: {
      auto [local, uri, qname] = name_triple(env, ns, ev.name);
      tell_delegate(env, self, "parser:didEndElement:namespaceURI:qualifiedName:", {local, uri, qname});
      break;
    }
    case XmlParseEvent::Text:
      // Text that is empty after unescaping sends no message.
      if (!ev.name.empty()) tell_delegate(env, self, "parser:foundCharacters:", {ns_string_new_autoreleased(env, ev.name)});
      break;
    case XmlParseEvent::CData: {
      GuestAddr sel = objc_intern_selector(env, "parser:foundCDATA:");
      GuestAddr delegate;
      // Looked up here instead of through tell_delegate, because the answer picks the form: raw
      // bytes for a delegate with parser:foundCDATA:, otherwise ordinary characters with invalid
      // UTF-8 replaced.
      if (delegate_has(env, self, sel, delegate)) {
        auto bytes = std::span(reinterpret_cast<const uint8_t*>(ev.name.data()), ev.name.size());
        GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
        objc_send_message(env, delegate, sel, {self, data});
      } else {
        tell_delegate(env, self, "parser:foundCharacters:", {ns_string_new_autoreleased(env, utf8_lossy(ev.name))});
      }
      break;
    }
    case XmlParseEvent::Comment:
      tell_delegate(env, self, "parser:foundComment:", {ns_string_new_autoreleased(env, ev.name)});
      break;
    case XmlParseEvent::ProcessingInstruction:
      tell_delegate(env, self, "parser:foundProcessingInstructionWithTarget:data:",
                    {ns_string_new_autoreleased(env, ev.name), ns_string_new_autoreleased(env, ev.data)});
      break;
  }
}

// ---- methods ----

GuestAddr NSXMLParser_initWithData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data) {
  // Nil data gives an empty document, and the initializer still answers the parser. The bytes are
  // the parser's own, so later changes to a mutable data object do not reach it.
  std::vector<uint8_t> bytes = data ? ns_data_bytes(env, data) : std::vector<uint8_t>{};
  parser_state(env, self).document = std::move(bytes);
  return self;
}

GuestAddr NSXMLParser_initWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  std::optional<std::vector<uint8_t>> bytes;
  // The guest returns a BOOL in the low byte, so the higher bits are masked off. A URL that is not
  // a file URL leaves bytes unset and fails below.
  if (url && objc_send_message(env, url, objc_intern_selector(env, "isFileURL")).first & 0xFF) {
    GuestAddr path = objc_send_message(env, url, objc_intern_selector(env, "path")).first;
    if (path) bytes = ns_data_read_file(env, path);
  }
  // A failed initializer disposes of the object that alloc made, since the caller gets only nil. A
  // file that was read but is empty does not count as failure.
  if (!bytes) {
    objc_free_object(env, self);
    return 0;
  }
  parser_state(env, self).document = std::move(*bytes);
  return self;
}

void NSXMLParser_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  // No reference is taken, so the app must keep the delegate alive while it is set. A new delegate
  // set during parse gets the next message.
  parser_state(env, self).delegate = delegate;
}
GuestAddr NSXMLParser_delegate(Environment& env, GuestAddr self, GuestAddr) { return parser_state(env, self).delegate; }

void NSXMLParser_setShouldProcessNamespaces(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  // Only the low byte carries the BOOL: 0x100 is NO and 0x101 is YES.
  parser_state(env, self).process_namespaces = (flag & 0xFF) != 0;
}
bool NSXMLParser_shouldProcessNamespaces(Environment& env, GuestAddr self, GuestAddr) {
  return parser_state(env, self).process_namespaces;
}

bool NSXMLParser_parse(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<XmlParseEvent> events;
  std::optional<XmlParseFailure> failure;
  std::string document;
  {
    XmlParserState& s = parser_state(env, self);
    s.aborted = false;
    // The reader works on this local copy, so nothing the delegate does to the parser can pull the
    // text from under it.
    document.assign(s.document.begin(), s.document.end());
  }
  XmlReader reader(document);
  failure = read_events(reader, events);
  // Counts over the reader's own text, the one the event offsets refer to.
  XmlLineCounter lines(reader.data());

  // The delegate may release the parser from any message; it lives until parse is done. No
  // reference into the state is held across a send.
  objc_retain(env, self);
  // Sent even when reading failed at once; the delegate then gets the error next.
  tell_delegate(env, self, "parserDidStartDocument:", {});
  for (const XmlParseEvent& ev : events) {
    // Checked before each event, so an abort from any message, the start message included, stops
    // the ones after it.
    if (parser_state(env, self).aborted) break;
    auto [line, column] = lines.at(ev.offset);
    // The position is stored before delivery, so lineNumber and columnNumber asked from inside the
    // message describe the current event.
    XmlParserState& s = parser_state(env, self);
    s.line = line;
    s.column = column;
    // Also frees the strings made for messages the delegate turns out not to implement, so memory
    // does not grow with the number of events.
    objc_autorelease_pool_push(env);
    deliver(env, self, ev);
    objc_autorelease_pool_pop(env);
  }
  bool ok = false;
  if (parser_state(env, self).aborted) failure = XmlParseFailure{"aborted by delegate", 512, 0};
  if (!failure) {
    // An abort from this last message comes too late: the flag is not read again and parse answers
    // YES.
    tell_delegate(env, self, "parserDidEndDocument:", {});
    ok = true;
  } else {
    auto [line, column] = lines.at(failure->offset);
    // This retain is the state's own reference, given up by the next failing parse or by dealloc.
    GuestAddr error = objc_retain(env, ns_error_new(env, "NSXMLParserErrorDomain", failure->code, failure->message));
    XmlParserState& s = parser_state(env, self);
    s.line = line;
    s.column = column;
    // The new error is in place before the old one is released, so the state never points to a
    // released object, and before the delegate is told, so it can read parserError in the message.
    GuestAddr old = s.parser_error;
    s.parser_error = error;
    objc_release(env, old);
    tell_delegate(env, self, "parser:parseErrorOccurred:", {error});
  }
  // May free the parser if the delegate released it, so the state is not touched after this and
  // the answer comes from a local.
  objc_release(env, self);
  return ok;
}

// Only sets the flag: the message being handled runs to its end, and parse notices before the next
// event.
void NSXMLParser_abortParsing(Environment& env, GuestAddr self, GuestAddr) { parser_state(env, self).aborted = true; }
GuestAddr NSXMLParser_parserError(Environment& env, GuestAddr self, GuestAddr) {
  return parser_state(env, self).parser_error;
}
int32_t NSXMLParser_lineNumber(Environment& env, GuestAddr self, GuestAddr) {
  return int32_t(parser_state(env, self).line);
}
int32_t NSXMLParser_columnNumber(Environment& env, GuestAddr self, GuestAddr) {
  return int32_t(parser_state(env, self).column);
}

void NSXMLParser_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Uses the plain getter, because parser_state would create state for an object about to be
  // freed. The delegate is not released, having never been retained.
  if (XmlParserState* s = objc_host_object_get_nsxmlparser(objc_runtime(env), self)) {
    GuestAddr error = s->parser_error;
    s->parser_error = 0;
    objc_release(env, error);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kXmlparserMethods[] = {
    {"initWithData:", host_fn<&NSXMLParser_initWithData>},
    {"initWithContentsOfURL:", host_fn<&NSXMLParser_initWithContentsOfURL>},
    {"setDelegate:", host_fn<&NSXMLParser_setDelegate>},
    {"delegate", host_fn<&NSXMLParser_delegate>},
    {"setShouldProcessNamespaces:", host_fn<&NSXMLParser_setShouldProcessNamespaces>},
    {"shouldProcessNamespaces", host_fn<&NSXMLParser_shouldProcessNamespaces>},
    {"setShouldReportNamespacePrefixes:", &host_stub_return_void},
    {"setShouldResolveExternalEntities:", &host_stub_return_void},
    // Neither option is kept, so both read as their default, NO; the parser reports no external
    // identifiers of the document.
    {"shouldReportNamespacePrefixes", &host_stub_return_zero, HostCallKind::leaf},
    {"shouldResolveExternalEntities", &host_stub_return_zero, HostCallKind::leaf},
    {"publicID", &host_stub_return_zero, HostCallKind::leaf},
    {"systemID", &host_stub_return_zero, HostCallKind::leaf},
    {"parse", host_fn<&NSXMLParser_parse>},
    {"abortParsing", host_fn<&NSXMLParser_abortParsing>},
    {"parserError", host_fn<&NSXMLParser_parserError>},
    {"lineNumber", host_fn<&NSXMLParser_lineNumber>},
    {"columnNumber", host_fn<&NSXMLParser_columnNumber>},
    {"dealloc", host_fn<&NSXMLParser_dealloc>},
};

// The empty braces stand for the class methods, of which there are none; the last entry names the
// superclass.
constexpr HostClassDescriptor kXmlparserClasses[] = {
    {"NSXMLParser", {}, kXmlparserMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_xmlparser_classes() { return kXmlparserClasses; }

}  // namespace vh
