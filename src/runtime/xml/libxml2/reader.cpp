// The text reader (xmlTextReader*): a cursor that walks a document node by node, the way the
// library's streaming reader reports it. The input is parsed whole by the system's own parser
// into a guest tree first, so the nodes it hands out (xmlTextReaderCurrentNode, Expand) are the
// ordinary guest records; a document that does not parse makes the first read fail (-1), with
// the parse error behind xmlGetLastError and given to the reader's error handler.
//
// The reader's handle is a small guest-heap block used only as a key. Texts of the Const forms
// are kept once per reader (its dictionary) until the reader is freed; the other forms hand out
// new strings the app frees with xmlFree.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "runtime/abi/adapter.h"
#include "common/xpath_syntax.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/parse.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/serialize.h"
#include "runtime/xml/libxml2/state.h"
#include "runtime/xml/libxml2/tree.h"

namespace vh {

namespace {

// The reader's node types.
constexpr int32_t kReaderNone = 0, kReaderElement = 1, kReaderAttribute = 2, kReaderText = 3, kReaderCdata = 4,
                  kReaderEntityRef = 5, kReaderPi = 7, kReaderComment = 8, kReaderDocument = 9,
                  kReaderDocumentType = 10, kReaderSignificantWhitespace = 14, kReaderEndElement = 15;
// Its read states.
constexpr int32_t kModeInitial = 0, kModeInteractive = 1, kModeError = 2, kModeEof = 3, kModeClosed = 4;
// The tree's number for a DTD node. It counts in the tree's own numbering, so it has nothing to do
// with kReaderSignificantWhitespace, which happens to be 14 as well.
constexpr uint32_t kXmlDtdNode = 14;
// The namespace URI reported for xmlns declarations themselves, and the one that finds them by
// namespace in find_attribute_ns.
constexpr char kXmlnsNamespace[] = "http://www.w3.org/2000/xmlns/";
// The namespace bound to the xml prefix; xml_lang compares against it so that only the real
// xml:lang counts, not just any attribute called lang.
constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";

// One reader's whole state. The position is made of node, at_end, attr and attr_value together:
// node says where in the tree, at_end whether its end tag is meant, attr and attr_value whether
// the cursor has stepped onto an attribute or into its value. The addresses in doc, node and attr
// all point into the same guest tree, so they have to be cleared together when it goes (drop_doc).
struct TextReader {
  GuestAddr doc = 0;
  bool owns_doc = true;   // false for a walker over the app's document, or once the app took it
  bool failed = false;    // the input did not parse
  bool walker = false;
  int32_t mode = kModeInitial;
  GuestAddr node = 0;     // the current node
  bool at_end = false;    // the current element's end is being reported
  GuestAddr attr = 0;     // the attribute or namespace declaration moved to, or 0
  bool attr_value = false;  // inside the attribute's value (xmlTextReaderReadAttributeValue)
  // The depth of node alone, 0 for the document's top-level nodes; the steps onto an attribute and
  // into its value are added on the fly by xmlTextReaderDepth.
  int32_t depth = 0;
  // Each distinct text with the guest string holding it. The strings belong to the reader and are
  // freed in xmlFreeTextReader, not at a restart or a close.
  std::map<std::string, GuestAddr, std::less<>> dictionary;
  // Property number (1 to 4) to 0 or 1; a property that was never set has no entry and reads as 0.
  std::map<int32_t, int32_t> parser_props;
  // The app's handlers with the argument each gets back. They survive a restart, so a reader used
  // again for new input keeps them.
  GuestAddr error_fn = 0, error_arg = 0, structured_fn = 0, structured_arg = 0;
  // Stays as it was after the document is dropped, and is 0 for a walker, which parsed nothing.
  uint32_t input_size = 0;  // the bytes of the input parsed
  GuestAddr input = 0;      // an input buffer the reader took (xmlTextReaderSetup), freed with it
  // Also the number the next pattern will get; a restart does not set it back.
  int32_t patterns = 0;     // preserve patterns set
};

// The size of the input the last reader parse read, for the reader made or restarted from it.
struct ReaderLastInput {
  // Written by parse_bytes and taken by the new_reader or restart that follows, which sets it back
  // to 0 so that a size is counted for one reader only.
  uint32_t size = 0;
};

using ReaderTable = std::unordered_map<GuestAddr, TextReader>;

// The returned pointer goes into the table's entry. Adding other readers does not move it, but it
// is dead once the entry is erased. An unknown or already freed handle gives null, which every
// caller turns into its own failure value.
TextReader* reader_of(Environment& env, GuestAddr h) {
  auto& t = env_state<ReaderTable>(env);
  auto it = t.find(h);
  return it == t.end() ? nullptr : &it->second;
}

// Tests for the four characters XML counts as white space. An empty text passes as blank too.
bool blank_text(std::string_view t) {
  for (char c : t)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// Hands out a string owned by the reader. The same text gives the same address each time, so
// repeated Const calls at one node allocate once. No text gives 0, while an empty text is still a
// text and gets a string of its own.
GuestAddr keep(Environment& env, TextReader& r, const std::optional<std::string>& text) {
  if (!text) return 0;
  auto it = r.dictionary.find(*text);
  if (it != r.dictionary.end()) return it->second;
  GuestAddr a = xml_alloc_guest_cstr(env, *text);
  r.dictionary.emplace(*text, a);
  return a;
}

// The counterpart of keep for strings the app will own: a new allocation on each call, and 0 when
// there is no text.
GuestAddr copy(Environment& env, const std::optional<std::string>& text) {
  return text ? xml_alloc_guest_cstr(env, *text) : 0;
}

// Lets go of the document, freeing the tree only while the reader owns it. The node and attribute
// are cleared in either case, since they point into that tree. The mode is left alone, so the
// caller has to set the one that fits: closed, at the end, or initial.
void drop_doc(Environment& env, TextReader& r) {
  if (r.doc && r.owns_doc) xml_free_node(env, r.doc);
  r.doc = 0;
  r.node = r.attr = 0;
}

// ---- making readers

GuestAddr new_reader(Environment& env, GuestAddr doc, bool failed, bool walker) {
  // Nothing here reads or writes the block; only its address matters, which stays unique among
  // live readers for as long as the block is allocated.
  GuestAddr h = env.heap.alloc(16);
  TextReader r;
  // A walker leaves the recorded size untouched, as no parse preceded it.
  r.input_size = walker ? 0 : std::exchange(env_state<ReaderLastInput>(env).size, 0);
  r.doc = doc;
  r.failed = failed;
  r.walker = walker;
  // A walker's document is the app's, so freeing the reader must leave it standing.
  r.owns_doc = !walker;
  env_state<ReaderTable>(env)[h] = std::move(r);
  return h;
}

// Parses the bytes into a guest tree and notes how many there were for the reader about to be
// made. A url of 0 means the document gets none. On failure the result is 0 and failed is set, and
// the callers still make a reader from that, since the error is due at the first read.
GuestAddr parse_bytes(Environment& env, std::string_view bytes, GuestAddr url, int32_t options, bool& failed) {
  std::optional<std::string> u;
  if (url) u = xml_read_text(env, url);
  GuestAddr doc = xml_parse_document(env, bytes, u, options);
  failed = doc == 0;
  // Clamped to 32 bits, so an input beyond that range is recorded as the largest value instead of
  // wrapping round to a small one.
  env_state<ReaderLastInput>(env).size = uint32_t(std::min<size_t>(bytes.size(), UINT32_MAX));
  return doc;
}

// Returns 0 only for a missing buffer. Malformed XML still gives a valid handle, and the app
// learns of it from the first xmlTextReaderRead, which returns -1.
GuestAddr xmlReaderForMemory(Environment& env, GuestAddr buffer, int32_t size, GuestAddr url, GuestAddr,
                             int32_t options) {
  if (!buffer) return 0;
  bool failed;
  GuestAddr doc = parse_bytes(env, xml_memory_bytes(env, buffer, size), url, options, failed);
  return new_reader(env, doc, failed, false);
}
// Takes the text as a NUL-terminated string, so the input ends at the first zero byte;
// xmlReaderForMemory goes by a size instead.
GuestAddr xmlReaderForDoc(Environment& env, GuestAddr cur, GuestAddr url, GuestAddr, int32_t options) {
  if (!cur) return 0;
  bool failed;
  GuestAddr doc = parse_bytes(env, std::string(env.mem().cstr_bytes(cur)), url, options, failed);
  return new_reader(env, doc, failed, false);
}
// A file that cannot be read gives no reader at all, unlike one that reads but does not parse. The
// path doubles as the document's url.
GuestAddr xmlReaderForFile(Environment& env, GuestAddr path, GuestAddr, int32_t options) {
  auto bytes = xml_read_guest_file(env, path);
  if (!bytes) return 0;
  bool failed;
  GuestAddr doc = parse_bytes(env, *bytes, path, options, failed);
  return new_reader(env, doc, failed, false);
}
GuestAddr xmlNewTextReaderFilename(Environment& env, GuestAddr path) { return xmlReaderForFile(env, path, 0, 0); }
// Collects the whole input through the app's callbacks before parsing, so none of them is called
// later while the app steps through the nodes.
GuestAddr xmlReaderForIO(Environment& env, GuestAddr read_fn, GuestAddr close_fn, GuestAddr context, GuestAddr url,
                         GuestAddr, int32_t options) {
  auto bytes = xml_read_io(env, read_fn, close_fn, context);
  if (!bytes) return 0;
  bool failed;
  GuestAddr doc = parse_bytes(env, *bytes, url, options, failed);
  return new_reader(env, doc, failed, false);
}
// Nothing is parsed, so the reader cannot have failed, and it starts before the first node of the
// app's document.
GuestAddr xmlReaderWalker(Environment& env, GuestAddr doc) { return doc ? new_reader(env, doc, false, true) : 0; }

// The xmlReaderNew forms start an existing reader over new input.
int32_t restart(Environment& env, GuestAddr h, GuestAddr doc, bool failed, bool walker) {
  // The forms that parse check the handle before they do so, which keeps them from building a tree
  // no reader would take. xmlReaderNewWalker relies on the check here.
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  // Has to come before owns_doc is overwritten below, because the old value decides whether the
  // old tree is freed.
  drop_doc(env, *r);
  if (r->input) xml_input_free(env, std::exchange(r->input, 0));
  r->input_size = walker ? 0 : std::exchange(env_state<ReaderLastInput>(env).size, 0);
  r->doc = doc;
  r->failed = failed;
  r->walker = walker;
  r->owns_doc = !walker;
  // Back to the state before the first read. The dictionary, the handlers and the parser
  // properties are kept, so Const strings handed out for the earlier document stay valid.
  r->mode = kModeInitial;
  r->node = r->attr = 0;
  r->at_end = r->attr_value = false;
  r->depth = 0;
  return 0;
}
int32_t xmlReaderNewMemory(Environment& env, GuestAddr h, GuestAddr buffer, int32_t size, GuestAddr url, GuestAddr,
                           int32_t options) {
  // Checked before anything is parsed, so a bad call leaves the reader on its old document and
  // position.
  if (!buffer || !reader_of(env, h)) return -1;
  bool failed;
  GuestAddr doc = parse_bytes(env, xml_memory_bytes(env, buffer, size), url, options, failed);
  return restart(env, h, doc, failed, false);
}
int32_t xmlReaderNewDoc(Environment& env, GuestAddr h, GuestAddr cur, GuestAddr url, GuestAddr, int32_t options) {
  if (!cur || !reader_of(env, h)) return -1;
  bool failed;
  GuestAddr doc = parse_bytes(env, std::string(env.mem().cstr_bytes(cur)), url, options, failed);
  return restart(env, h, doc, failed, false);
}
int32_t xmlReaderNewFile(Environment& env, GuestAddr h, GuestAddr path, GuestAddr, int32_t options) {
  // The handle is tested before the file is read, and a file that cannot be read returns before
  // restart, so in both cases the old document stays in place.
  if (!reader_of(env, h)) return -1;
  auto bytes = xml_read_guest_file(env, path);
  if (!bytes) return -1;
  bool failed;
  GuestAddr doc = parse_bytes(env, *bytes, path, options, failed);
  return restart(env, h, doc, failed, false);
}
int32_t xmlReaderNewIO(Environment& env, GuestAddr h, GuestAddr read_fn, GuestAddr close_fn, GuestAddr context,
                       GuestAddr url, GuestAddr, int32_t options) {
  // Tested before the callbacks run, so an unknown handle does not use up the app's input.
  if (!reader_of(env, h)) return -1;
  auto bytes = xml_read_io(env, read_fn, close_fn, context);
  if (!bytes) return -1;
  bool failed;
  GuestAddr doc = parse_bytes(env, *bytes, url, options, failed);
  return restart(env, h, doc, failed, false);
}
// Moves an existing reader onto the app's document. It becomes a walker, so
// xmlTextReaderNextSibling starts to work on it and the new document is not freed with it.
int32_t xmlReaderNewWalker(Environment& env, GuestAddr h, GuestAddr doc) {
  if (!doc) return -1;
  return restart(env, h, doc, false, true);
}

// Readers over a descriptor and over an input buffer (the app's still, read whole at once), and a
// reader set up again over an input buffer it takes over.
GuestAddr xmlReaderForFd(Environment& env, int32_t fd, GuestAddr url, GuestAddr, int32_t options) {
  if (fd < 0) return 0;
  // The guest's own read function serves as the callback: its parameters (descriptor, buffer,
  // count) line up with those of a read callback, with the descriptor passed as the context. No
  // close function is given, so closing the descriptor is left to the app.
  auto bytes = xml_read_io(env, dyld_lookup_symbol(env, "_read").value_or(0), 0, uint32_t(fd));
  if (!bytes) return 0;
  bool failed;
  GuestAddr doc = parse_bytes(env, *bytes, url, options, failed);
  return new_reader(env, doc, failed, false);
}
int32_t xmlReaderNewFd(Environment& env, GuestAddr h, int32_t fd, GuestAddr url, GuestAddr, int32_t options) {
  // Both tests come before the read, since bytes taken from a descriptor cannot in general be put
  // back.
  if (fd < 0 || !reader_of(env, h)) return -1;
  auto bytes = xml_read_io(env, dyld_lookup_symbol(env, "_read").value_or(0), 0, uint32_t(fd));
  if (!bytes) return -1;
  bool failed;
  GuestAddr doc = parse_bytes(env, *bytes, url, options, failed);
  return restart(env, h, doc, failed, false);
}
// The buffer is emptied but not recorded in the reader, so the app still has to free it;
// xmlTextReaderSetup is the form that takes it over. The parse runs with no options.
GuestAddr xmlNewTextReader(Environment& env, GuestAddr input, GuestAddr url) {
  auto bytes = xml_input_drain(env, input);
  if (!bytes) return 0;
  bool failed;
  GuestAddr doc = parse_bytes(env, *bytes, url, 0, failed);
  return new_reader(env, doc, failed, false);
}
// On -1 the reader has not taken the buffer, and the app still owns it.
int32_t xmlTextReaderSetup(Environment& env, GuestAddr h, GuestAddr input, GuestAddr url, GuestAddr, int32_t options) {
  if (!reader_of(env, h) || !input) return -1;
  auto bytes = xml_input_drain(env, input);
  if (!bytes) return -1;
  bool failed;
  GuestAddr doc = parse_bytes(env, *bytes, url, options, failed);
  int32_t result = restart(env, h, doc, failed, false);
  // Stored only after restart, which frees the buffer the reader held until then. Stored before,
  // the new buffer would be the one freed.
  reader_of(env, h)->input = input;
  return result;
}
// The whole input was parsed when the reader was made: every byte of it is consumed.
int32_t xmlTextReaderByteConsumed(Environment& env, GuestAddr h) {
  // The size is capped at the largest signed value, so that a very large input cannot come out
  // negative and look like the -1 for an unknown handle.
  TextReader* r = reader_of(env, h);
  return r ? int32_t(std::min<uint32_t>(r->input_size, INT32_MAX)) : -1;
}
// What the parse left unread, as an input buffer the app owns: nothing, since the parse read the
// whole input. The reader is at its end afterwards.
GuestAddr xmlTextReaderGetRemainder(Environment& env, GuestAddr h) {
  // A walker had no input, so it has no remainder to give and keeps its position.
  TextReader* r = reader_of(env, h);
  if (!r || r->walker) return 0;
  // Nodes the app got from the reader go with the tree, unless it took the document over first.
  drop_doc(env, *r);
  r->mode = kModeEof;
  return xml_input_from_bytes(env, {});
}
// The reader keeps every node of its document until it is freed, so nodes matching a pattern are
// preserved with the rest; the document then stays the app's (xmlTextReaderCurrentDoc). The
// pattern's number, or -1 for a pattern that is no path expression.
int32_t xmlTextReaderPreservePattern(Environment& env, GuestAddr h, GuestAddr pattern, GuestAddr) {
  TextReader* r = reader_of(env, h);
  if (!r || !pattern) return -1;
  // Both steps answer with a variant that holds a string when they fail. The pattern has to pass
  // the tokenizer and then the parser; the result is not kept, as only its validity matters here.
  auto tokens = xpath_tokenize(env.mem().cstr_bytes(pattern));
  if (std::holds_alternative<std::string>(tokens) ||
      std::holds_alternative<std::string>(xpath_parse(std::get<0>(tokens))))
    return -1;
  r->owns_doc = false;
  // The first accepted pattern is number 0, the next 1. A refused one uses up no number.
  return r->patterns++;
}
// No schema support: a schema or grammar is refused (-1); none (NULL) turns validation off.
int32_t no_schema(Environment& env, GuestAddr h, GuestAddr schema) {
  // One function serves the four schema and RelaxNG entries of the table, since each takes the
  // reader and one pointer.
  if (!reader_of(env, h)) return -1;
  return schema ? -1 : 0;
}

// The order matters: r points into the table's entry, so the tree, the buffer and the strings are
// released through it before the entry is erased. The handle's block goes last, so its address
// cannot be given to a new reader while the old entry still stands.
void xmlFreeTextReader(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return;
  drop_doc(env, *r);
  if (r->input) xml_input_free(env, std::exchange(r->input, 0));
  for (auto& [text, a] : r->dictionary) env.heap.free(a);
  env_state<ReaderTable>(env).erase(h);
  env.heap.free(h);
}

// Ends the reading but not the reader: Const strings remain valid, reads now answer 0, and
// xmlFreeTextReader is still needed to release the rest.
int32_t xmlTextReaderClose(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  drop_doc(env, *r);
  r->mode = kModeClosed;
  return 0;
}

// ---- moving

// The parse error goes to the reader's handlers once, at the first read.
void report_failure(Environment& env, TextReader& r) {
  // With no error recorded there is nothing to pass on, and neither handler is called.
  GuestAddr record = xml_state(env).last_error.record;
  // When both handlers are set, both are called: the structured one with the whole error record,
  // then the plain one with just the message.
  if (r.structured_fn && record) env_call_guest(env, r.structured_fn, {r.structured_arg, record});
  if (r.error_fn && record) {
    constexpr uint32_t kSeverityError = 4;
    GuestAddr message = env.mem().read_u32(record + xml_error::kMessage);
    // The final 0 is the locator, which is why the locator functions further down have nothing to
    // answer.
    env_call_guest(env, r.error_fn, {r.error_arg, message, kSeverityError, 0});
  }
}

// The node types the cursor stops at. Others are stepped over as if they were not in the tree,
// both among siblings and when looking for a first child.
bool reported_type(uint32_t type) {
  return type == kXmlElement || type == kXmlText || type == kXmlCdata || type == kXmlEntityRef || type == kXmlPi ||
         type == kXmlComment || type == kXmlDtdNode;
}

// The next reported node after `node` among its siblings, or 0.
GuestAddr next_reported(XmlRecords& rec, GuestAddr node) {
  // The search starts with the node given, so a caller that wants to move on passes the next
  // sibling, and one that enters an element passes its first child.
  for (GuestAddr n = node; n; n = rec.next(n))
    if (reported_type(rec.type(n))) return n;
  return 0;
}

// The flag alone is not enough: an element written as <a/> that has since been given a child has
// content, and its end has to be reported.
bool is_empty_element(Environment& env, XmlRecords& rec, GuestAddr node) {
  return rec.type(node) == kXmlElement && !rec.children(node) &&
         (env.mem().read_u16(node + xml_node::kExtra) & kXmlNodeIsEmpty);
}

// Steps past the current node (its subtree too when skip is set): 1 at the next node, 0 at the end.
int32_t advance(Environment& env, TextReader& r, bool skip) {
  // For <a><b/>t</a> the calls report a at depth 0, b at 1, the text t at 1, the end of a at 0,
  // and then return 0. For <a></a> they report a and its end; for <a/> just a.
  XmlRecords rec = xml_records(env);
  // Any move in the tree leaves the attribute, so the next report is about the node itself.
  r.attr = 0;
  r.attr_value = false;
  if (r.mode == kModeInitial) {
    r.mode = kModeInteractive;
    // The first stop need not be the root element: a DTD, comment or processing instruction before
    // it comes first, also at depth 0.
    r.node = next_reported(rec, rec.children(r.doc));
    r.depth = 0;
    r.at_end = false;
    if (!r.node) r.mode = kModeEof;
    return r.node ? 1 : 0;
  }
  GuestAddr node = r.node;
  // The at_end test keeps the cursor from entering an element again when it already stands at its
  // end. Only elements are entered, so the children of an entity reference are not visited.
  if (!r.at_end && rec.type(node) == kXmlElement && !skip) {
    if (GuestAddr child = next_reported(rec, rec.children(node))) {
      r.node = child;
      r.depth++;
      return 1;
    }
    // An element written as a start and an end tag reports its end; an empty-element tag does not.
    if (!is_empty_element(env, rec, node)) {
      // The node stays the same and so does the depth; just the flag tells the end tag from the
      // start tag.
      r.at_end = true;
      return 1;
    }
  }
  while (true) {
    // Also reached when skipping an element, whose own end is then not reported: the next stop is
    // its next sibling, or else the end of its parent.
    if (GuestAddr next = next_reported(rec, rec.next(node))) {
      r.node = next;
      r.at_end = false;
      return 1;
    }
    GuestAddr parent = rec.parent(node);
    // Leaving a top-level node ends the walk. A node with no parent is treated the same way, as
    // there is nothing to climb to.
    if (!parent || parent == r.doc || rec.type(parent) == kXmlDocument) {
      r.mode = kModeEof;
      r.node = 0;
      r.at_end = false;
      return 0;
    }
    // No siblings are left, so the cursor climbs to the parent and reports its end. The depth
    // drops with it, so that an element's start and end carry the same number.
    r.node = parent;
    r.depth--;
    r.at_end = true;
    return 1;
  }
}

// The common path of Read and Next: it settles the states in which nothing can be read, then
// leaves the move to advance.
int32_t read(Environment& env, GuestAddr h, bool skip) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  // Tested before the check for a missing document below. A closed reader has none either, and
  // would otherwise be reported as an error.
  if (r->mode == kModeEof || r->mode == kModeClosed) return 0;
  if (r->mode == kModeError) return -1;
  if (r->failed || !r->doc) {
    // Set before the handlers run, so a handler that asks for the state sees the error, and later
    // reads return -1 at once without reporting it again.
    r->mode = kModeError;
    report_failure(env, *r);
    return -1;
  }
  if (r->mode != kModeInitial && !r->node) return 0;
  return advance(env, *r, skip);
}

int32_t xmlTextReaderRead(Environment& env, GuestAddr h) { return read(env, h, false); }
int32_t xmlTextReaderNext(Environment& env, GuestAddr h) {
  // On a fresh reader there is no subtree to skip yet, so Next acts as Read and stops at the first
  // node.
  TextReader* r = reader_of(env, h);
  if (r && r->mode == kModeInitial) return read(env, h, false);
  return read(env, h, true);
}
// Only a reader over a document in memory moves sibling by sibling; a reader of a stream cannot.
int32_t xmlTextReaderNextSibling(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->walker) return -1;
  if (r->mode == kModeInitial) return read(env, h, false);
  XmlRecords rec = xml_records(env);
  if (!r->node) return 0;
  GuestAddr next = next_reported(rec, rec.next(r->node));
  // With no sibling left the cursor stays where it is, and the app can go on with Read or Next
  // from there.
  if (!next) return 0;
  // Siblings share a parent, so the depth needs no change.
  r->node = next;
  r->at_end = false;
  r->attr = 0;
  return 1;
}

int32_t xmlTextReaderReadState(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  return r ? r->mode : -1;
}

// ---- the current node

bool is_ns(XmlRecords& rec, GuestAddr a) { return a && rec.ns_type(a) == kXmlNamespaceDecl; }

// An unknown handle gives -1, while a reader before its first read or past its end gives 0 (none).
int32_t xmlTextReaderNodeType(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->node) return r ? kReaderNone : -1;
  XmlRecords rec = xml_records(env);
  // An attribute moved to takes the place of its element; its value is reported as text.
  if (r->attr) return r->attr_value ? kReaderText : kReaderAttribute;
  switch (rec.type(r->node)) {
    // The tree has one record for an element, so only the flag set by advance can tell which of
    // the two tags is meant.
    case kXmlElement: return r->at_end ? kReaderEndElement : kReaderElement;
    case kXmlText:
      // Blank text counts as significant: nothing declares it ignorable.
      return blank_text(xml_node_text_content(env, r->node)) ? kReaderSignificantWhitespace : kReaderText;
    case kXmlCdata: return kReaderCdata;
    case kXmlEntityRef: return kReaderEntityRef;
    case kXmlPi: return kReaderPi;
    case kXmlComment: return kReaderComment;
    case kXmlDocument: return kReaderDocument;
    case kXmlDtdNode: return kReaderDocumentType;
    default: return kReaderNone;
  }
}

// Empty both for a node without a namespace and for one in a default namespace, which has no
// prefix.
std::optional<std::string> prefix_of(Environment& env, XmlRecords& rec, GuestAddr node) {
  GuestAddr ns = rec.ns(node);
  return ns ? xml_ns_prefix_opt(env, ns) : std::nullopt;
}

// For the declaration xmlns:p this is "p", and for a plain xmlns="..." it is "xmlns". Nodes
// without a name of their own get a fixed one starting with #.
std::optional<std::string> local_name(Environment& env, TextReader& r) {
  XmlRecords rec = xml_records(env);
  if (!r.node) return std::nullopt;
  if (r.attr) {
    if (r.attr_value) return "#text";
    if (is_ns(rec, r.attr)) return xml_ns_prefix_opt(env, r.attr).value_or("xmlns");
    return xml_node_name(env, r.attr);
  }
  switch (rec.type(r.node)) {
    case kXmlElement:
    case kXmlPi:
    case kXmlEntityRef:
    case kXmlDtdNode: return xml_node_name(env, r.node);
    case kXmlText: return "#text";
    case kXmlCdata: return "#cdata-section";
    case kXmlComment: return "#comment";
    case kXmlDocument: return "#document";
    default: return std::nullopt;
  }
}

// Joins prefix and name for attributes, declarations and elements: "p:id", "xmlns:p", or just "id"
// without a prefix. Everything else, an attribute's value included, has the same name here as in
// local_name.
std::optional<std::string> qualified_name(Environment& env, TextReader& r) {
  XmlRecords rec = xml_records(env);
  if (!r.node) return std::nullopt;
  if (r.attr && !r.attr_value) {
    if (is_ns(rec, r.attr)) {
      auto p = xml_ns_prefix_opt(env, r.attr);
      return p ? "xmlns:" + *p : std::string("xmlns");
    }
    auto p = prefix_of(env, rec, r.attr);
    return p ? *p + ":" + xml_node_name(env, r.attr) : xml_node_name(env, r.attr);
  }
  if (!r.attr && rec.type(r.node) == kXmlElement) {
    auto p = prefix_of(env, rec, r.node);
    return p ? *p + ":" + xml_node_name(env, r.node) : xml_node_name(env, r.node);
  }
  return local_name(env, r);
}

std::optional<std::string> prefix(Environment& env, TextReader& r) {
  XmlRecords rec = xml_records(env);
  if (!r.node || r.attr_value) return std::nullopt;
  if (r.attr) {
    // The declaration xmlns:p has the prefix "xmlns" and the local name "p". A default declaration
    // has no prefix, since "xmlns" is already its local name.
    if (is_ns(rec, r.attr)) return xml_ns_prefix_opt(env, r.attr) ? std::optional<std::string>("xmlns") : std::nullopt;
    return prefix_of(env, rec, r.attr);
  }
  if (rec.type(r.node) != kXmlElement) return std::nullopt;
  return prefix_of(env, rec, r.node);
}

std::optional<std::string> namespace_uri(Environment& env, TextReader& r) {
  XmlRecords rec = xml_records(env);
  if (!r.node || r.attr_value) return std::nullopt;
  // The declaration's own namespace, not the URI it declares; that one is its value.
  if (r.attr && is_ns(rec, r.attr)) return std::string(kXmlnsNamespace);
  GuestAddr n = r.attr ? r.attr : r.node;
  // Must come before the namespace is looked up, as only elements and attributes are taken to have
  // one.
  if (!r.attr && rec.type(n) != kXmlElement) return std::nullopt;
  GuestAddr ns = rec.ns(n);
  return ns ? xml_node_name_opt(env, ns) : std::nullopt;
}

// Elements have no value of their own, only their text children do. For a declaration the value is
// the URI it binds.
std::optional<std::string> value(Environment& env, TextReader& r) {
  XmlRecords rec = xml_records(env);
  if (!r.node) return std::nullopt;
  // Covers both being on the attribute and being inside its value, which give the same text.
  if (r.attr) {
    if (is_ns(rec, r.attr)) return xml_node_name_opt(env, r.attr);
    return xml_node_text_content(env, r.attr);
  }
  switch (rec.type(r.node)) {
    case kXmlText:
    case kXmlCdata:
    case kXmlComment:
    case kXmlPi: {
      GuestAddr content = rec.content(r.node);
      // A processing instruction without data has no value at all, while an empty text, CDATA
      // section or comment has an empty one.
      if (!content) return rec.type(r.node) == kXmlPi ? std::nullopt : std::optional<std::string>("");
      return std::string(env.mem().cstr_bytes(content));
    }
    default: return std::nullopt;
  }
}

// Turns a function that finds a text into a host function of the Const kind. The function is a
// template argument, so each table entry gets an instance of its own that needs no further state.
template <std::optional<std::string> (*kText)(Environment&, TextReader&)>
GuestAddr const_text(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  return r ? keep(env, *r, kText(env, *r)) : 0;
}
// The same for the forms whose result the app frees: only copy in place of keep.
template <std::optional<std::string> (*kText)(Environment&, TextReader&)>
GuestAddr new_text(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  return r ? copy(env, kText(env, *r)) : 0;
}

int32_t xmlTextReaderHasValue(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  if (!r->node) return 0;
  // An attribute counts as having a value even when that value is empty.
  if (r->attr) return 1;
  uint32_t t = xml_records(env).type(r->node);
  return t == kXmlText || t == kXmlCdata || t == kXmlComment || t == kXmlPi ? 1 : 0;
}

int32_t xmlTextReaderDepth(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  if (!r->node) return 0;
  // For an element at depth 1, its attributes are at 2 and the text of an attribute's value at 3.
  return r->depth + (r->attr ? (r->attr_value ? 2 : 1) : 0);
}

int32_t xmlTextReaderIsEmptyElement(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  // An empty-element tag has no end to report, so at an end the answer is no, and an attribute is
  // no element.
  if (!r->node || r->attr || r->at_end) return 0;
  XmlRecords rec = xml_records(env);
  return is_empty_element(env, rec, r->node) ? 1 : 0;
}

// The namespace declarations, then the attributes: the order the reader visits them in.
std::vector<GuestAddr> attribute_list(Environment& env, TextReader& r) {
  // Empty at an element's end as well, so its attributes can be reached only from the start. This
  // list also fixes the numbering for the No forms: for <a id="1" xmlns:p="u"> the declaration is
  // 0 and id is 1.
  std::vector<GuestAddr> out;
  if (!r.node || r.at_end) return out;
  XmlRecords rec = xml_records(env);
  if (rec.type(r.node) != kXmlElement) return out;
  XmlVisited seen(env);
  for (GuestAddr ns = rec.ns_def(r.node); ns; ns = rec.ns_next(ns)) {
    seen.visit(ns);
    out.push_back(ns);
  }
  for (GuestAddr a : xml_node_attribute_list(env, r.node)) out.push_back(a);
  return out;
}

// Namespace declarations count too, which keeps the number in step with the indexes
// xmlTextReaderGetAttributeNo and xmlTextReaderMoveToAttributeNo accept.
int32_t xmlTextReaderAttributeCount(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  return int32_t(attribute_list(env, *r).size());
}
int32_t xmlTextReaderHasAttributes(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  return attribute_list(env, *r).empty() ? 0 : 1;
}

// The attribute or declaration a qualified name names: "xmlns" and "xmlns:p" the declarations,
// "p:local" the attribute in the namespace p stands for, a plain name the attribute without one.
GuestAddr find_attribute(Environment& env, TextReader& r, const std::string& name) {
  XmlRecords rec = xml_records(env);
  std::vector<GuestAddr> all = attribute_list(env, r);
  // Splits at the first colon: "p:id" becomes prefix "p" and local name "id", while "id" has no
  // prefix and is its own local name.
  size_t colon = name.find(':');
  std::optional<std::string> pre = colon == std::string::npos ? std::nullopt : std::optional(name.substr(0, colon));
  std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
  for (GuestAddr a : all) {
    if (is_ns(rec, a)) {
      auto p = xml_ns_prefix_opt(env, a);
      // "xmlns" fits only the declaration without a prefix. "xmlns:p" splits into "xmlns" and "p",
      // and the second part is compared with the prefix being declared.
      if ((!pre && !p && name == "xmlns") || (pre == "xmlns" && p == local)) return a;
      continue;
    }
    if (xml_node_name(env, a) != local) continue;
    GuestAddr ns = rec.ns(a);
    // A plain name does not match an attribute in a namespace: asking for "id" passes over p:id.
    if (!pre && !ns) return a;
    // The prefixes are compared as text with the one in the attribute's own namespace record; the
    // declarations in scope are not searched.
    if (pre && ns && xml_ns_prefix_opt(env, ns) == pre) return a;
  }
  return 0;
}

GuestAddr find_attribute_ns(Environment& env, TextReader& r, const std::string& local,
                            const std::optional<std::string>& href) {
  XmlRecords rec = xml_records(env);
  for (GuestAddr a : attribute_list(env, r)) {
    if (is_ns(rec, a)) {
      // With the xmlns namespace the declarations themselves are looked for, by the prefix they
      // declare, the default one going under the name "xmlns".
      if (href == kXmlnsNamespace && xml_ns_prefix_opt(env, a).value_or("xmlns") == local) return a;
      continue;
    }
    if (xml_node_name(env, a) != local) continue;
    GuestAddr ns = rec.ns(a);
    // No URI asks for an attribute without a namespace, not for one in whatever namespace. The
    // prefix plays no part here.
    if ((!href && !ns) || (href && ns && xml_node_name_opt(env, ns) == href)) return a;
  }
  return 0;
}

// Accepts 0 from a search that found nothing and answers with no text, so the getters return 0 for
// a missing attribute and a string for an empty one.
std::optional<std::string> attribute_value(Environment& env, GuestAddr a) {
  if (!a) return std::nullopt;
  XmlRecords rec = xml_records(env);
  if (is_ns(rec, a)) return xml_node_name_opt(env, a);
  return xml_node_text_content(env, a);
}

// Only looks: the cursor stays on its node or attribute.
GuestAddr xmlTextReaderGetAttribute(Environment& env, GuestAddr h, GuestAddr name) {
  TextReader* r = reader_of(env, h);
  if (!r || !name) return 0;
  return copy(env, attribute_value(env, find_attribute(env, *r, xml_read_text(env, name))));
}
GuestAddr xmlTextReaderGetAttributeNo(Environment& env, GuestAddr h, int32_t no) {
  TextReader* r = reader_of(env, h);
  // The negative index is turned away before the cast, which would make it a huge unsigned number.
  if (!r || no < 0) return 0;
  auto all = attribute_list(env, *r);
  return size_t(no) < all.size() ? copy(env, attribute_value(env, all[size_t(no)])) : 0;
}
GuestAddr xmlTextReaderGetAttributeNs(Environment& env, GuestAddr h, GuestAddr local, GuestAddr href) {
  TextReader* r = reader_of(env, h);
  if (!r || !local) return 0;
  std::optional<std::string> uri;
  if (href) uri = xml_read_text(env, href);
  return copy(env, attribute_value(env, find_attribute_ns(env, *r, xml_read_text(env, local), uri)));
}

// The one place where the cursor moves onto an attribute. A failed search (0) leaves the position
// as it was; a successful one starts on the attribute itself, even if the cursor was inside
// another one's value.
int32_t move_to(TextReader& r, GuestAddr a) {
  if (!a) return 0;
  r.attr = a;
  r.attr_value = false;
  return 1;
}
int32_t xmlTextReaderMoveToAttribute(Environment& env, GuestAddr h, GuestAddr name) {
  TextReader* r = reader_of(env, h);
  if (!r || !name) return -1;
  return move_to(*r, find_attribute(env, *r, xml_read_text(env, name)));
}
int32_t xmlTextReaderMoveToAttributeNo(Environment& env, GuestAddr h, int32_t no) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  auto all = attribute_list(env, *r);
  return no >= 0 && size_t(no) < all.size() ? move_to(*r, all[size_t(no)]) : 0;
}
int32_t xmlTextReaderMoveToAttributeNs(Environment& env, GuestAddr h, GuestAddr local, GuestAddr href) {
  TextReader* r = reader_of(env, h);
  if (!r || !local) return -1;
  std::optional<std::string> uri;
  if (href) uri = xml_read_text(env, href);
  return move_to(*r, find_attribute_ns(env, *r, xml_read_text(env, local), uri));
}
int32_t xmlTextReaderMoveToFirstAttribute(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  auto all = attribute_list(env, *r);
  return all.empty() ? 0 : move_to(*r, all.front());
}
int32_t xmlTextReaderMoveToNextAttribute(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  // From the element, "next" means the first attribute, so a loop of this call alone visits them
  // all.
  if (!r->attr) return xmlTextReaderMoveToFirstAttribute(env, h);
  auto all = attribute_list(env, *r);
  // Finds the current attribute again by its address, since the reader keeps no index. Written as
  // i + 1 < size so that an empty list does not wrap round. On the last attribute nothing is
  // found, and the cursor stays there with 0.
  for (size_t i = 0; i + 1 < all.size(); i++)
    if (all[i] == r->attr) return move_to(*r, all[i + 1]);
  return 0;
}
int32_t xmlTextReaderMoveToElement(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  // Already on the node, so there was no move to report.
  if (!r->attr) return 0;
  r->attr = 0;
  r->attr_value = false;
  return 1;
}
// The whole value counts as one piece of text, so the first call steps into it and a second
// returns 0 until the cursor moves to an attribute again.
int32_t xmlTextReaderReadAttributeValue(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  if (!r->attr || r->attr_value) return 0;
  r->attr_value = true;
  return 1;
}
int32_t xmlTextReaderIsNamespaceDecl(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return -1;
  XmlRecords rec = xml_records(env);
  return r->attr && is_ns(rec, r->attr) ? 1 : 0;
}

GuestAddr xmlTextReaderLookupNamespace(Environment& env, GuestAddr h, GuestAddr pre) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->node) return 0;
  // A missing prefix stays empty and asks for the default namespace.
  std::optional<std::string> p;
  if (pre) p = xml_read_text(env, pre);
  // Answered directly, because this prefix is bound by the XML namespaces standard and has no
  // declaration in the tree to be found.
  if (p == "xmlns") return xml_alloc_guest_cstr(env, kXmlnsNamespace);
  GuestAddr ns = xml_search_ns(env, r->doc, r->node, p);
  return ns ? copy(env, xml_node_name_opt(env, ns)) : 0;
}

// ---- contents

GuestAddr xmlTextReaderReadString(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->node) return 0;
  // On an attribute the string is its value, whatever the element holds.
  if (r->attr) return copy(env, attribute_value(env, r->attr));
  uint32_t t = xml_records(env).type(r->node);
  // Comments, processing instructions and the other types have no string here, though the first
  // two do have a value.
  if (t != kXmlElement && t != kXmlText && t != kXmlCdata) return 0;
  if (t == kXmlElement && r->at_end) return 0;
  return xml_alloc_guest_cstr(env, xml_node_text_content(env, r->node));
}

// The markup of the current node's children, or of the node itself; on an attribute, those of
// its element.
GuestAddr xmlTextReaderReadInnerXml(Environment& env, GuestAddr h) {
  // Walks the children in the tree without moving the cursor, so the next read continues as if
  // this had not been called. A node without children gives an empty string, not 0.
  TextReader* r = reader_of(env, h);
  if (!r || !r->node) return 0;
  XmlRecords rec = xml_records(env);
  std::string out;
  XmlVisited seen(env);
  for (GuestAddr c = rec.children(r->node); c; c = rec.next(c)) {
    seen.visit(c);
    xml_serialize_node(env, c, 0, false, out);
  }
  return xml_alloc_guest_cstr(env, out);
}

GuestAddr xmlTextReaderReadOuterXml(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->node) return 0;
  std::string out;
  // The tree is complete, so this gives the same markup at an element's end as at its start.
  xml_serialize_node(env, r->node, 0, false, out);
  return xml_alloc_guest_cstr(env, out);
}

// These are the tree's own records, not copies, and they live as long as the document. For a
// namespace declaration the result is its namespace record, which is laid out differently from a
// node.
GuestAddr xmlTextReaderCurrentNode(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r) return 0;
  return r->attr ? r->attr : r->node;
}
GuestAddr xmlTextReaderExpand(Environment& env, GuestAddr h) { return xmlTextReaderCurrentNode(env, h); }
// The app keeps the node's document past the reader's end.
GuestAddr xmlTextReaderPreserve(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->node) return 0;
  // Ownership is held for the document as a whole, so keeping one node means that the entire tree
  // passes to the app, which then has to free it. The reader can still go on walking it.
  r->owns_doc = false;
  return r->node;
}
GuestAddr xmlTextReaderCurrentDoc(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->doc) return 0;
  // From here on the app has to free the document: closing, restarting or freeing the reader only
  // forgets it.
  r->owns_doc = false;
  return r->doc;
}

std::optional<std::string> xml_lang(Environment& env, TextReader& r) {
  XmlRecords rec = xml_records(env);
  XmlVisited seen(env);
  // Climbs from the current element, and the nearest xml:lang wins: at b in <a xml:lang="en"><b
  // xml:lang="de"/></a> the answer is "de".
  for (GuestAddr n = r.node; n && rec.type(n) == kXmlElement; n = rec.parent(n)) {
    seen.visit(n);
    for (GuestAddr a : xml_node_attribute_list(env, n)) {
      GuestAddr ns = rec.ns(a);
      if (ns && xml_node_name(env, a) == "lang" && xml_node_name_opt(env, ns) == kXmlNamespace)
        return xml_node_text_content(env, a);
    }
  }
  return std::nullopt;
}

// Taken from the document's record, so it is the same at every node, and there is none once the
// document is dropped.
std::optional<std::string> base_uri(Environment& env, TextReader& r) {
  if (!r.doc) return std::nullopt;
  GuestAddr url = xml_records(env).doc_url(r.doc);
  return url ? std::optional<std::string>(env.mem().cstr_bytes(url)) : std::nullopt;
}

std::optional<std::string> doc_field(Environment& env, TextReader& r, bool encoding) {
  if (!r.doc) return std::nullopt;
  XmlRecords rec = xml_records(env);
  GuestAddr a = encoding ? rec.doc_encoding(r.doc) : rec.doc_version(r.doc);
  return a ? std::optional<std::string>(env.mem().cstr_bytes(a)) : std::nullopt;
}
std::optional<std::string> encoding_of(Environment& env, TextReader& r) { return doc_field(env, r, true); }
std::optional<std::string> version_of(Environment& env, TextReader& r) { return doc_field(env, r, false); }

int32_t xmlTextReaderStandalone(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->doc) return -1;
  return int32_t(xml_records(env).doc_standalone(r->doc));
}

// Goes through the same dictionary as the Const getters, so an app that registers a name can then
// compare addresses with, say, xmlTextReaderConstName in place of comparing texts.
GuestAddr xmlTextReaderConstString(Environment& env, GuestAddr h, GuestAddr s) {
  TextReader* r = reader_of(env, h);
  if (!r || !s) return 0;
  return keep(env, *r, std::string(env.mem().cstr_bytes(s)));
}

int32_t xmlTextReaderQuoteChar(Environment& env, GuestAddr h) { return reader_of(env, h) ? '"' : -1; }
int32_t xmlTextReaderIsDefault(Environment& env, GuestAddr h) { return reader_of(env, h) ? 0 : -1; }
// The reader does not validate: a document is never reported valid.
int32_t xmlTextReaderIsValid(Environment& env, GuestAddr h) { return reader_of(env, h) ? 0 : -1; }
int32_t xmlTextReaderNormalization(Environment& env, GuestAddr h) { return reader_of(env, h) ? 1 : -1; }

int32_t xmlTextReaderGetParserLineNumber(Environment& env, GuestAddr h) {
  TextReader* r = reader_of(env, h);
  if (!r || !r->node) return 0;
  // Read from the record's 16-bit field, so it cannot exceed 65535. On an attribute it is the line
  // of the element, and at an element's end still the one stored for the element.
  return env.mem().read_u16(r->node + xml_node::kLine);
}
int32_t xmlTextReaderGetParserColumnNumber(Environment& env, GuestAddr h) { return reader_of(env, h) ? 0 : -1; }

// The parser properties (load DTD, default attributes, validate, substitute entities) are kept
// and answered; the reader never loads a DTD or validates.
int32_t xmlTextReaderGetParserProp(Environment& env, GuestAddr h, int32_t prop) {
  TextReader* r = reader_of(env, h);
  if (!r || prop < 1 || prop > 4) return -1;
  auto it = r->parser_props.find(prop);
  // A property that was never set reads as off.
  return it == r->parser_props.end() ? 0 : it->second;
}
int32_t xmlTextReaderSetParserProp(Environment& env, GuestAddr h, int32_t prop, int32_t v) {
  TextReader* r = reader_of(env, h);
  if (!r || prop < 1 || prop > 4) return -1;
  // Stored as 0 or 1: setting 5 reads back as 1.
  r->parser_props[prop] = v ? 1 : 0;
  return 0;
}

// Used by report_failure alone, so a handler has to be set before the first read to be told of a
// parse error. A function of 0 turns it off.
void xmlTextReaderSetErrorHandler(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  if (TextReader* r = reader_of(env, h)) {
    r->error_fn = fn;
    r->error_arg = arg;
  }
}
// Kept beside the plain handler, not in its place; setting one does not clear the other.
void xmlTextReaderSetStructuredErrorHandler(Environment& env, GuestAddr h, GuestAddr fn, GuestAddr arg) {
  if (TextReader* r = reader_of(env, h)) {
    r->structured_fn = fn;
    r->structured_arg = arg;
  }
}
void xmlTextReaderGetErrorHandler(Environment& env, GuestAddr h, GuestAddr fn_out, GuestAddr arg_out) {
  TextReader* r = reader_of(env, h);
  // Either address may be 0 when the app does not want that part. For an unknown handle zeros are
  // written, so the app does not read what was there before.
  if (fn_out) env.mem().write_u32(fn_out, r ? r->error_fn : 0);
  if (arg_out) env.mem().write_u32(arg_out, r ? r->error_arg : 0);
}
// Errors are given without a locator: these answer none.
int32_t xmlTextReaderLocatorLineNumber(Environment&, GuestAddr) { return -1; }
GuestAddr xmlTextReaderLocatorBaseURI(Environment&, GuestAddr) { return 0; }

// The names as the guest's symbols spell them, with the leading underscore. The functions above
// are local to this namespace, so an app can call one only through its entry here.
constexpr HostFunctionEntry kReaderFunctions[] = {
    {"_xmlReaderForMemory", host_fn<&xmlReaderForMemory>},
    {"_xmlReaderForDoc", host_fn<&xmlReaderForDoc>},
    {"_xmlReaderForFile", host_fn<&xmlReaderForFile>},
    {"_xmlReaderForIO", host_fn<&xmlReaderForIO>},
    {"_xmlReaderWalker", host_fn<&xmlReaderWalker>},
    {"_xmlNewTextReaderFilename", host_fn<&xmlNewTextReaderFilename>},
    {"_xmlNewTextReader", host_fn<&xmlNewTextReader>},
    {"_xmlReaderForFd", host_fn<&xmlReaderForFd>},
    {"_xmlReaderNewFd", host_fn<&xmlReaderNewFd>},
    {"_xmlTextReaderSetup", host_fn<&xmlTextReaderSetup>},
    {"_xmlTextReaderByteConsumed", host_fn<&xmlTextReaderByteConsumed>},
    {"_xmlTextReaderGetRemainder", host_fn<&xmlTextReaderGetRemainder>},
    {"_xmlTextReaderPreservePattern", host_fn<&xmlTextReaderPreservePattern>},
    {"_xmlTextReaderSchemaValidate", host_fn<&no_schema>},
    {"_xmlTextReaderSetSchema", host_fn<&no_schema>},
    {"_xmlTextReaderRelaxNGSetSchema", host_fn<&no_schema>},
    {"_xmlTextReaderRelaxNGValidate", host_fn<&no_schema>},
    {"_xmlReaderNewMemory", host_fn<&xmlReaderNewMemory>},
    {"_xmlReaderNewDoc", host_fn<&xmlReaderNewDoc>},
    {"_xmlReaderNewFile", host_fn<&xmlReaderNewFile>},
    {"_xmlReaderNewIO", host_fn<&xmlReaderNewIO>},
    {"_xmlReaderNewWalker", host_fn<&xmlReaderNewWalker>},
    {"_xmlFreeTextReader", host_fn<&xmlFreeTextReader>},
    {"_xmlTextReaderClose", host_fn<&xmlTextReaderClose>},
    {"_xmlTextReaderRead", host_fn<&xmlTextReaderRead>},
    {"_xmlTextReaderNext", host_fn<&xmlTextReaderNext>},
    {"_xmlTextReaderNextSibling", host_fn<&xmlTextReaderNextSibling>},
    {"_xmlTextReaderReadState", host_fn<&xmlTextReaderReadState>},
    {"_xmlTextReaderNodeType", host_fn<&xmlTextReaderNodeType>},
    {"_xmlTextReaderConstName", host_fn<&const_text<qualified_name>>},
    {"_xmlTextReaderName", host_fn<&new_text<qualified_name>>},
    {"_xmlTextReaderConstLocalName", host_fn<&const_text<local_name>>},
    {"_xmlTextReaderLocalName", host_fn<&new_text<local_name>>},
    {"_xmlTextReaderConstPrefix", host_fn<&const_text<prefix>>},
    {"_xmlTextReaderPrefix", host_fn<&new_text<prefix>>},
    {"_xmlTextReaderConstNamespaceUri", host_fn<&const_text<namespace_uri>>},
    {"_xmlTextReaderNamespaceUri", host_fn<&new_text<namespace_uri>>},
    {"_xmlTextReaderConstValue", host_fn<&const_text<value>>},
    {"_xmlTextReaderValue", host_fn<&new_text<value>>},
    {"_xmlTextReaderConstXmlLang", host_fn<&const_text<xml_lang>>},
    {"_xmlTextReaderXmlLang", host_fn<&new_text<xml_lang>>},
    {"_xmlTextReaderConstBaseUri", host_fn<&const_text<base_uri>>},
    {"_xmlTextReaderBaseUri", host_fn<&new_text<base_uri>>},
    {"_xmlTextReaderConstEncoding", host_fn<&const_text<encoding_of>>},
    {"_xmlTextReaderConstXmlVersion", host_fn<&const_text<version_of>>},
    {"_xmlTextReaderConstString", host_fn<&xmlTextReaderConstString>},
    {"_xmlTextReaderHasValue", host_fn<&xmlTextReaderHasValue>},
    {"_xmlTextReaderDepth", host_fn<&xmlTextReaderDepth>},
    {"_xmlTextReaderIsEmptyElement", host_fn<&xmlTextReaderIsEmptyElement>},
    {"_xmlTextReaderAttributeCount", host_fn<&xmlTextReaderAttributeCount>},
    {"_xmlTextReaderHasAttributes", host_fn<&xmlTextReaderHasAttributes>},
    {"_xmlTextReaderGetAttribute", host_fn<&xmlTextReaderGetAttribute>},
    {"_xmlTextReaderGetAttributeNo", host_fn<&xmlTextReaderGetAttributeNo>},
    {"_xmlTextReaderGetAttributeNs", host_fn<&xmlTextReaderGetAttributeNs>},
    {"_xmlTextReaderMoveToAttribute", host_fn<&xmlTextReaderMoveToAttribute>},
    {"_xmlTextReaderMoveToAttributeNo", host_fn<&xmlTextReaderMoveToAttributeNo>},
    {"_xmlTextReaderMoveToAttributeNs", host_fn<&xmlTextReaderMoveToAttributeNs>},
    {"_xmlTextReaderMoveToFirstAttribute", host_fn<&xmlTextReaderMoveToFirstAttribute>},
    {"_xmlTextReaderMoveToNextAttribute", host_fn<&xmlTextReaderMoveToNextAttribute>},
    {"_xmlTextReaderMoveToElement", host_fn<&xmlTextReaderMoveToElement>},
    {"_xmlTextReaderReadAttributeValue", host_fn<&xmlTextReaderReadAttributeValue>},
    {"_xmlTextReaderIsNamespaceDecl", host_fn<&xmlTextReaderIsNamespaceDecl>},
    {"_xmlTextReaderLookupNamespace", host_fn<&xmlTextReaderLookupNamespace>},
    {"_xmlTextReaderReadString", host_fn<&xmlTextReaderReadString>},
    {"_xmlTextReaderReadInnerXml", host_fn<&xmlTextReaderReadInnerXml>},
    {"_xmlTextReaderReadOuterXml", host_fn<&xmlTextReaderReadOuterXml>},
    {"_xmlTextReaderCurrentNode", host_fn<&xmlTextReaderCurrentNode>},
    {"_xmlTextReaderExpand", host_fn<&xmlTextReaderExpand>},
    {"_xmlTextReaderPreserve", host_fn<&xmlTextReaderPreserve>},
    {"_xmlTextReaderCurrentDoc", host_fn<&xmlTextReaderCurrentDoc>},
    {"_xmlTextReaderStandalone", host_fn<&xmlTextReaderStandalone>},
    {"_xmlTextReaderQuoteChar", host_fn<&xmlTextReaderQuoteChar>},
    {"_xmlTextReaderIsDefault", host_fn<&xmlTextReaderIsDefault>},
    {"_xmlTextReaderIsValid", host_fn<&xmlTextReaderIsValid>},
    {"_xmlTextReaderNormalization", host_fn<&xmlTextReaderNormalization>},
    {"_xmlTextReaderGetParserLineNumber", host_fn<&xmlTextReaderGetParserLineNumber>},
    {"_xmlTextReaderGetParserColumnNumber", host_fn<&xmlTextReaderGetParserColumnNumber>},
    {"_xmlTextReaderGetParserProp", host_fn<&xmlTextReaderGetParserProp>},
    {"_xmlTextReaderSetParserProp", host_fn<&xmlTextReaderSetParserProp>},
    {"_xmlTextReaderSetErrorHandler", host_fn<&xmlTextReaderSetErrorHandler>},
    {"_xmlTextReaderSetStructuredErrorHandler", host_fn<&xmlTextReaderSetStructuredErrorHandler>},
    {"_xmlTextReaderGetErrorHandler", host_fn<&xmlTextReaderGetErrorHandler>},
    {"_xmlTextReaderLocatorLineNumber", host_fn<&xmlTextReaderLocatorLineNumber>},
    {"_xmlTextReaderLocatorBaseURI", host_fn<&xmlTextReaderLocatorBaseURI>},
};

}  // namespace

// The array is a constant that lives as long as the program, so the span can be kept.
std::span<const HostFunctionEntry> libxml2_reader_functions() { return kReaderFunctions; }

}  // namespace vh
