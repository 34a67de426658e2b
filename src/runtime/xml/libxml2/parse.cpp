// xmlReadMemory and xmlParseDoc: the pull reader fills a host pending tree, and only a document
// read cleanly to its end becomes guest records. Every failure is the last error and NULL.
#include "runtime/xml/libxml2/parse.h"

#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/encoding.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/tree.h"
#include "common/xml_reader.h"
#include "common/text.h"

namespace vh {

namespace {

// Parsing runs in two phases: reader events first become a flat host node list, then a work stack
// turns that list into guest records linked under a new document. Input in another encoding is
// decoded before the reader sees it. The entry points differ in where their bytes and options come
// from, be it guest memory, a C string, a file, callbacks or a descriptor, and they meet in
// xml_parse_document. The older ones take their options from process-wide defaults that the setter
// functions change.
constexpr int32_t kNoBlanks = 256, kNoCdata = 16384;

// One node of the pending tree; children are indexes into the parse's node list, so nothing on
// the host recurses per level.
struct PendingXmlNode {
  enum Kind : uint8_t { Element, Text, Cdata, Comment, Pi } kind;
  std::string name;  // element name, PI target
  std::string text;  // text, CDATA or comment content, PI data
  std::vector<std::pair<std::string, std::string>> attributes;
  // Indexes stay valid when the node list grows and moves its elements, which pointers would not.
  std::vector<uint32_t> children;
  bool empty_tag = false;  // an element written as an empty-element tag ("<a/>")
};

// Both fields are handed unchanged to xml_set_last_error by xml_parse_document.
struct XmlParseFailure {
  uint32_t code;
  std::string text;
};

struct PendingXmlDocument {
  std::vector<PendingXmlNode> nodes;
  // Indexes of the nodes with no parent element, in document order: the root element and the
  // comments and PIs around it.
  std::vector<uint32_t> top;
  std::optional<std::string> version, encoding;
  bool any_ns_decl = false;  // an xmlns attribute was seen: namespace lookups can succeed
};

class PendingXmlParse {
 public:
  PendingXmlParse(std::string_view bytes, int32_t options) : reader_(bytes), options_(options) {}

  // Fills doc and returns nullopt at a clean end. After a failure doc may be half filled and must
  // be dropped. Reader position, open_ and root_seen_ are not reset, so one object serves one run.
  std::optional<XmlParseFailure> run(PendingXmlDocument& doc);

 private:
  // The list that the next node belongs to. The reference may point inside doc.nodes, so a later
  // add can leave it dangling; fetch it again after each add.
  std::vector<uint32_t>& siblings(PendingXmlDocument& doc) {
    return open_.empty() ? doc.top : doc.nodes[open_.back()].children;
  }
  // Stores the node without linking it; the caller must push the returned index onto
  // siblings(doc), or the node is not built.
  uint32_t add(PendingXmlDocument& doc, PendingXmlNode node) {
    uint32_t index = uint32_t(doc.nodes.size());
    doc.nodes.push_back(std::move(node));
    return index;
  }
  // Text merges into a preceding text sibling.
  void add_text(PendingXmlDocument& doc, std::string text) {
    auto& list = siblings(doc);
    // Only the immediately preceding sibling counts: "a", a comment, then "b" stay three nodes,
    // while adjacent text pieces become one.
    if (!list.empty() && doc.nodes[list.back()].kind == PendingXmlNode::Text) {
      doc.nodes[list.back()].text += text;
      return;
    }
    uint32_t i = add(doc, {PendingXmlNode::Text, {}, std::move(text), {}, {}});
    // Asks for siblings again instead of using list, because add may have reallocated the vector
    // that list lives in.
    siblings(doc).push_back(i);
  }
  std::optional<XmlParseFailure> element(PendingXmlDocument& doc, const XmlEvent& ev);

  XmlReader reader_;
  int32_t options_;
  // Elements started but not yet ended, innermost last. Empty means the parse is outside the root.
  std::vector<uint32_t> open_;
  // Stays true after the root closes, so an empty open_ together with true means the parse is past
  // the root.
  bool root_seen_ = false;
};

// Appends name and unescaped value pairs in source order. After a failure out may hold the
// attributes read so far.
std::optional<XmlParseFailure> xml_collect_attributes(const XmlEvent& tag,
                                                      std::vector<std::pair<std::string, std::string>>& out) {
  std::vector<XmlAttribute> raw;
  std::string error;
  if (!xml_read_attributes(tag, raw, error)) return XmlParseFailure{65, std::move(error)};
  out.reserve(raw.size());
  std::string value;
  for (const XmlAttribute& a : raw) {
    // The tag's offset plus the value's offset within it gives the position in the whole input.
    if (!xml_unescape(a.value, tag.offset + a.value_offset, value, error)) return XmlParseFailure{68, std::move(error)};
    out.emplace_back(utf8_lossy(a.name), value);
  }
  return std::nullopt;
}

std::optional<XmlParseFailure> PendingXmlParse::element(PendingXmlDocument& doc, const XmlEvent& ev) {
  // Allows one root: in "<a/><b/>" the second tag arrives with open_ empty and root_seen_ true,
  // and is refused.
  if (open_.empty() && root_seen_) return XmlParseFailure{5, "Extra content at the end of the document"};
  PendingXmlNode node{PendingXmlNode::Element, utf8_lossy(ev.name), {}, {}, {}};
  if (auto failure = xml_collect_attributes(ev, node.attributes)) return failure;
  // Matches "xmlns" and "xmlns:p" but not "xmlnsfoo". Reading name[5] is in range because a name
  // with this prefix that is not 5 long has at least 6 characters.
  for (const auto& [name, value] : node.attributes)
    if (name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':')) doc.any_ns_decl = true;
  node.empty_tag = ev.kind == XmlEventKind::EmptyTag;
  uint32_t index = add(doc, std::move(node));
  // Must come before the push onto open_; otherwise siblings would return the element's own child
  // list and make it its own child.
  siblings(doc).push_back(index);
  // An empty-element tag is not opened, or the nodes after it would become its children.
  if (ev.kind == XmlEventKind::StartTag) open_.push_back(index);
  root_seen_ = true;
  return std::nullopt;
}

std::optional<XmlParseFailure> PendingXmlParse::run(PendingXmlDocument& doc) {
  XmlEvent ev;
  XmlReaderError error;
  std::string text, err;
  while (true) {
    if (!reader_.next(ev, error)) return XmlParseFailure{1, std::move(error.message)};
    switch (ev.kind) {
      case XmlEventKind::StartTag:
      case XmlEventKind::EmptyTag:
        if (auto failure = element(doc, ev)) return failure;
        break;
      case XmlEventKind::EndTag:
        open_.pop_back();
        break;
      case XmlEventKind::Text:
        if (open_.empty()) {
          // Blank text outside the root leaves no node. The test sees the raw text before
          // unescaping, so a character reference to a space there counts as content.
          if (xml_is_blank(ev.body)) break;
          if (root_seen_) return XmlParseFailure{5, "Extra content at the end of the document"};
          return XmlParseFailure{4, "Start tag expected, '<' not found"};
        }
        if (!xml_unescape(ev.body, ev.offset, text, err)) return XmlParseFailure{26, std::move(err)};
        add_text(doc, std::move(text));
        break;
      case XmlEventKind::CData:
        // With this option CDATA becomes ordinary text and merges with its neighbours:
        // "1<![CDATA[<2]]>" gives one text node "1<2". Its content is not unescaped in either
        // branch, since CDATA holds no references.
        if (options_ & kNoCdata) {
          add_text(doc, utf8_lossy(ev.body));
        } else {
          uint32_t i = add(doc, {PendingXmlNode::Cdata, {}, utf8_lossy(ev.body), {}, {}});
          siblings(doc).push_back(i);
        }
        break;
      case XmlEventKind::Comment: {
        uint32_t i = add(doc, {PendingXmlNode::Comment, {}, utf8_lossy(ev.body), {}, {}});
        siblings(doc).push_back(i);
        break;
      }
      case XmlEventKind::Pi: {
        PendingXmlNode pi{PendingXmlNode::Pi, {}, {}, {}, {}};
        xml_split_pi(ev.body, false, pi.name, pi.text);
        uint32_t i = add(doc, std::move(pi));
        siblings(doc).push_back(i);
        break;
      }
      case XmlEventKind::XmlDecl: {
        // A declaration whose attributes cannot be read gives no version and no encoding.
        std::vector<XmlAttribute> attrs;
        // Cleared before the read, so that the early break leaves both empty; that break leaves
        // the switch and parsing goes on.
        doc.version.reset();
        doc.encoding.reset();
        if (!xml_read_attributes(ev.body, 0, ev.body.size(), attrs, err)) break;
        for (const XmlAttribute& a : attrs) {
          if (a.name == "version") doc.version = utf8_lossy(a.value);
          if (a.name == "encoding") doc.encoding = utf8_lossy(a.value);
        }
        break;
      }
      // A DOCTYPE adds no node to the pending tree.
      case XmlEventKind::Doctype:
        break;
      case XmlEventKind::End:
        // The one way to succeed is to reach the end with each element closed and a root seen:
        // "<a>" stops here, and input holding only a comment stops at the next check.
        if (!open_.empty()) return XmlParseFailure{77, "Premature end of data"};
        if (!root_seen_) return XmlParseFailure{4, "Document is empty"};
        return std::nullopt;
    }
  }
}

// The element's name and attributes split at a ":" that is neither first nor last.
std::pair<std::optional<std::string_view>, std::string_view> split_qname(std::string_view name) {
  // "svg:rect" gives "svg" and "rect", "a:b:c" gives "a" and "b:c", and ":a" or "a:" stays whole
  // with no prefix. The results are views into name, which must outlive them.
  size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) return {std::nullopt, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

GuestAddr lookup_ns(Environment& env, const PendingXmlDocument& pending, GuestAddr doc, GuestAddr element,
                    std::optional<std::string_view> prefix) {
  // Skips the search through the ancestors when it could find nothing. The "xml" prefix is bound
  // without a declaration, so it is still looked up.
  if (!pending.any_ns_decl && prefix != "xml") return 0;
  return xml_search_ns(env, doc, element, prefix);
}

// Expects el to be linked under its parent already, since namespace lookups climb from el to its
// ancestors.
void build_element(Environment& env, const PendingXmlDocument& pending, GuestAddr doc, GuestAddr el,
                   const PendingXmlNode& node) {
  XmlRecords r = xml_records(env);
  // The new element's chains are built here whole: their ends are kept rather than walked to.
  GuestAddr last_ns = 0, last_attr = 0;
  // Declarations get a pass of their own because an element or attribute may use a prefix declared
  // later in the same tag, as in <p:a p:x="1" xmlns:p="u">.
  for (const auto& [name, value] : node.attributes) {
    if (name == "xmlns")
      xml_append_ns_def(env, el, xml_make_ns(env, value, std::nullopt), &last_ns);
    else if (name.starts_with("xmlns:"))
      xml_append_ns_def(env, el, xml_make_ns(env, value, std::string_view(name).substr(6)), &last_ns);
  }
  auto [prefix, local] = split_qname(node.name);
  GuestAddr ns = lookup_ns(env, pending, doc, el, prefix);
  // A prefix with no namespace in scope stays in the name: "p:a" is stored whole with namespace 0,
  // but as "a" once p resolves.
  r.set_name(el, xml_alloc_guest_cstr(env, prefix && !ns ? std::string_view(node.name) : local));
  r.set_ns(el, ns);
  for (const auto& [name, value] : node.attributes) {
    if (name == "xmlns" || name.starts_with("xmlns:")) continue;
    auto [aprefix, alocal] = split_qname(name);
    // An attribute without a prefix has no namespace; the default namespace applies to elements
    // only.
    GuestAddr ans = aprefix ? lookup_ns(env, pending, doc, el, aprefix) : 0;
    xml_make_attr(env, el, ans, ans ? alocal : std::string_view(name), value, &last_attr);
  }
}

// Builds every pending node below doc, in document order, with an explicit work stack.
GuestAddr xml_build_parsed_tree(Environment& env, const PendingXmlDocument& pending, GuestAddr doc, bool no_blanks) {
  XmlRecords r = xml_records(env);
  // Pending nodes still to build with their guest parent; popped in document order.
  std::vector<std::pair<uint32_t, GuestAddr>> work;
  // Pushed in reverse so that the first node is popped first.
  for (auto it = pending.top.rbegin(); it != pending.top.rend(); ++it) work.emplace_back(*it, doc);
  while (!work.empty()) {
    // Copies the pair, as pop_back destroys the stack's own entry.
    auto [index, parent] = work.back();
    work.pop_back();
    const PendingXmlNode& node = pending.nodes[index];
    GuestAddr made = 0;
    switch (node.kind) {
      case PendingXmlNode::Text:
        // The test runs on merged text, so whitespace joined to other characters is kept whole.
        // CDATA nodes are not tested.
        if (no_blanks && parent != doc && xml_is_blank(node.text)) continue;
        made = xml_make_text_node(env, node.text);
        break;
      case PendingXmlNode::Cdata:
        made = xml_make_node(env, kXmlCdata, xml_intern_name(env, "cdata"), node.text);
        break;
      case PendingXmlNode::Comment:
        made = xml_make_node(env, kXmlComment, xml_intern_name(env, "comment"), node.text);
        break;
      case PendingXmlNode::Pi:
        // A PI without data gets null content rather than an empty string.
        made = xml_make_node(env, kXmlPi, xml_alloc_guest_cstr(env, node.name),
                             node.text.empty() ? std::nullopt : std::optional<std::string_view>(node.text));
        break;
      case PendingXmlNode::Element:
        // The name is left at 0 here and set by build_element, which first has to resolve the
        // namespace.
        made = xml_make_node(env, kXmlElement, 0, std::nullopt);
        break;
    }
    r.set_doc(made, doc);
    // Linking comes before build_element so that prefixes declared on ancestors can be found.
    xml_append_child(env, parent, made);
    if (node.kind != PendingXmlNode::Element) continue;
    build_element(env, pending, doc, made, node);
    // The library marks an element written as an empty-element tag; its text reader reads it so.
    if (node.empty_tag) env.mem().write_u16(made + xml_node::kExtra, kXmlNodeIsEmpty);
    // Reversed again: for <a><b/><c/></a>, c is pushed before b, so b and everything below it is
    // built before c.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) work.emplace_back(*it, made);
  }
  return doc;
}

}  // namespace

// XML_I18N_CONV_FAILED: a document's bytes that its encoding cannot hold.
constexpr uint32_t kErrConversionFailed = 6003;

// Returns the guest document, or 0 with the last error set. Document records are created only
// after the whole input has parsed, so malformed input leaves no partial tree in the guest.
GuestAddr xml_parse_document(Environment& env, std::string_view bytes, std::optional<std::string_view> url,
                             int32_t options, std::optional<std::string_view> encoding) {
  std::optional<XmlCodec> codec = encoding ? xml_codec_named(*encoding) : std::nullopt;
  // An encoding name that is not recognised falls back to detection from the bytes, as if none had
  // been given.
  if (!codec) codec = xml_detect_document_codec(bytes);
  std::string decoded;
  if (codec && *codec != XmlCodec::utf8) {
    std::optional<std::string> text = xml_decode(bytes, *codec);
    if (!text) {
      xml_set_last_error(env, kErrConversionFailed, "input conversion failed due to input error");
      return 0;
    }
    decoded = std::move(*text);
    // From here bytes views decoded, which is declared at function level so that it outlives the
    // parse.
    bytes = decoded;
  }
  PendingXmlDocument pending;
  std::optional<XmlParseFailure> failure;
  {
    PendingXmlParse parse(bytes, options);
    failure = parse.run(pending);
  }
  if (failure) {
    xml_set_last_error(env, failure->code, failure->text);
    return 0;
  }
  XmlRecords r = xml_records(env);
  GuestAddr doc = xml_make_doc(env, pending.version);
  // Stores the name from the XML declaration, not the codec used to decode the bytes.
  if (pending.encoding) r.set_doc_encoding(doc, xml_alloc_guest_cstr(env, *pending.encoding));
  if (url) r.set_doc_url(doc, xml_alloc_guest_cstr(env, *url));
  env.mem().write_u32(doc + xml_doc::kParseFlags, uint32_t(options));
  return xml_build_parsed_tree(env, pending, doc, options & kNoBlanks);
}

// Returns nullopt for a null path, a path that maps to no host file, or a file that cannot be
// read. It sets no error itself; read_file does that.
std::optional<std::string> xml_read_guest_file(Environment& env, GuestAddr path) {
  if (!path) return std::nullopt;
  auto mapped = fs_host_path(env.fs, xml_read_text(env, path));
  if (!mapped) return std::nullopt;
  auto bytes = env_read_guest_file(env, mapped->host);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// A null buffer or a size of zero or less gives an empty string, which goes on to the parser like
// other input.
std::string xml_memory_bytes(Environment& env, GuestAddr buffer, int32_t size) {
  if (size <= 0 || !buffer) return {};
  auto span = env.mem().bytes(buffer, GuestSize(size));
  return std::string(span.begin(), span.end());
}

// Calls the guest's read function until it returns 0 for the end or a negative number for failure.
// Once read_fn is known to exist, close_fn runs exactly once if given, whether or not reading
// succeeded.
std::optional<std::string> xml_read_io(Environment& env, GuestAddr read_fn, GuestAddr close_fn, GuestAddr context) {
  if (!read_fn) return std::nullopt;
  constexpr uint32_t kChunk = 4096;
  // 64 MiB, or 67,108,864 bytes. It is checked after each append, so a stream that never ends is
  // stopped within one chunk of the limit and counts as failed.
  constexpr size_t kMostBytes = 64u << 20;
  GuestAddr buffer = env.heap.alloc(kChunk);
  std::string out;
  bool ok = true;
  while (true) {
    int32_t n = int32_t(env_call_guest(env, read_fn, {context, buffer, kChunk}));
    if (n < 0) ok = false;
    if (n <= 0) break;
    // Caps the count at the buffer's size: a callback that claims 5000 bytes contributes 4096.
    auto span = env.mem().bytes(buffer, GuestSize(std::min<uint32_t>(uint32_t(n), kChunk)));
    out.append(span.begin(), span.end());
    if (out.size() > kMostBytes) {
      ok = false;
      break;
    }
  }
  env.heap.free(buffer);
  if (close_fn) env_call_guest(env, close_fn, {context});
  if (!ok) return std::nullopt;
  return out;
}

namespace {

// The parse options of the old entry points (xmlParseMemory, xmlParseFile, xmlParseDoc), which
// take the process-wide blank-text setting of xmlKeepBlanksDefault.
struct XmlParserDefaults {
  // Blank text is kept until the app turns it off. The other three are held so that their setters
  // can answer the previous value.
  int32_t keep_blanks = 1, line_numbers = 0, substitute_entities = 0, pedantic = 0;
};

// A nonzero keep_blanks gives 0, and zero gives 256, the option that drops blank text.
int32_t default_options(Environment& env) { return env_state<XmlParserDefaults>(env).keep_blanks ? 0 : kNoBlanks; }

// A null pointer becomes nullopt, so the document's URL is left unset instead of being read from
// address 0.
std::optional<std::string> url_of(Environment& env, GuestAddr url) {
  if (!url) return std::nullopt;
  return xml_read_text(env, url);
}

// The encoding the app names for its document (0 for none).
std::optional<std::string> encoding_of(Environment& env, GuestAddr encoding) {
  if (!encoding) return std::nullopt;
  return xml_read_text(env, encoding);
}

GuestAddr xmlReadMemory(Environment& env, GuestAddr buffer, int32_t size, GuestAddr url, GuestAddr encoding,
                        int32_t options) {
  return xml_parse_document(env, xml_memory_bytes(env, buffer, size), url_of(env, url), options,
                            encoding_of(env, encoding));
}

GuestAddr xmlParseDoc(Environment& env, GuestAddr cur) {
  // A null string returns 0 without touching the last error.
  if (!cur) return 0;
  return xml_parse_document(env, env.mem().cstr_bytes(cur), std::nullopt, default_options(env));
}

GuestAddr xmlReadDoc(Environment& env, GuestAddr cur, GuestAddr url, GuestAddr encoding, int32_t options) {
  if (!cur) return 0;
  return xml_parse_document(env, env.mem().cstr_bytes(cur), url_of(env, url), options, encoding_of(env, encoding));
}

GuestAddr xmlParseMemory(Environment& env, GuestAddr buffer, int32_t size) {
  return xml_parse_document(env, xml_memory_bytes(env, buffer, size), std::nullopt, default_options(env));
}

GuestAddr read_file(Environment& env, GuestAddr path, int32_t options, GuestAddr encoding = 0) {
  auto bytes = xml_read_guest_file(env, path);
  if (!bytes) {
    // The error needs a path to name, so a null path returns 0 without one.
    if (path) xml_set_last_error(env, 1549, "failed to load external entity \"" + xml_read_text(env, path) + "\"");
    return 0;
  }
  // The path also becomes the document's URL.
  return xml_parse_document(env, *bytes, url_of(env, path), options, encoding_of(env, encoding));
}
GuestAddr xmlReadFile(Environment& env, GuestAddr path, GuestAddr encoding, int32_t options) {
  return read_file(env, path, options, encoding);
}
GuestAddr xmlParseFile(Environment& env, GuestAddr path) { return read_file(env, path, default_options(env)); }

GuestAddr xmlReadIO(Environment& env, GuestAddr read_fn, GuestAddr close_fn, GuestAddr context, GuestAddr url,
                    GuestAddr encoding, int32_t options) {
  auto bytes = xml_read_io(env, read_fn, close_fn, context);
  return bytes ? xml_parse_document(env, *bytes, url_of(env, url), options, encoding_of(env, encoding)) : 0;
}
// A descriptor of the app's is read through the C library's read, as the app's own reads go.
GuestAddr xmlReadFd(Environment& env, int32_t fd, GuestAddr url, GuestAddr encoding, int32_t options) {
  if (fd < 0) return 0;
  // The descriptor travels as the context argument, which matches read(fd, buffer, count). No
  // close function is passed, so the descriptor stays open for the app. If the symbol is not
  // found, the 0 makes xml_read_io give up at once.
  auto bytes = xml_read_io(env, dyld_lookup_symbol(env, "_read").value_or(0), 0, uint32_t(fd));
  return bytes ? xml_parse_document(env, *bytes, url_of(env, url), options, encoding_of(env, encoding)) : 0;
}

// Does nothing; the defaults set through the old switches keep their values.
void xmlCleanupParser(Environment&) {}

// The old process-wide switches answer the setting they replace.
template <int32_t XmlParserDefaults::*kSlot>
int32_t set_default(Environment& env, int32_t value) {
  // kSlot picks the field at compile time, so one body serves each switch. The first
  // xmlKeepBlanksDefault(0) returns 1 and makes later xmlParseMemory, xmlParseFile and xmlParseDoc
  // calls drop blank text.
  auto& d = env_state<XmlParserDefaults>(env);
  int32_t old = d.*kSlot;
  d.*kSlot = value;
  return old;
}

// Names carry the leading underscore that C symbols have in Mach-O binaries. The four switches are
// instances of set_default that differ only in their field.
constexpr HostFunctionEntry kParseFunctions[] = {
    {"_xmlReadMemory", host_fn<&xmlReadMemory>},
    {"_xmlParseDoc", host_fn<&xmlParseDoc>},
    {"_xmlReadDoc", host_fn<&xmlReadDoc>},
    {"_xmlParseMemory", host_fn<&xmlParseMemory>},
    {"_xmlReadFile", host_fn<&xmlReadFile>},
    {"_xmlParseFile", host_fn<&xmlParseFile>},
    {"_xmlReadIO", host_fn<&xmlReadIO>},
    {"_xmlReadFd", host_fn<&xmlReadFd>},
    {"_xmlCleanupParser", host_fn<&xmlCleanupParser>},
    {"_xmlKeepBlanksDefault", host_fn<&set_default<&XmlParserDefaults::keep_blanks>>},
    {"_xmlLineNumbersDefault", host_fn<&set_default<&XmlParserDefaults::line_numbers>>},
    {"_xmlSubstituteEntitiesDefault", host_fn<&set_default<&XmlParserDefaults::substitute_entities>>},
    {"_xmlPedanticParserDefault", host_fn<&set_default<&XmlParserDefaults::pedantic>>},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const HostFunctionEntry> libxml2_parse_functions() { return kParseFunctions; }

}  // namespace vh
