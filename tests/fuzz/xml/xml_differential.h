// The differential check of the XML reader against the host's libxml2 (the oracle): for an
// input that libxml2 parses without reporting anything and that holds no DOCTYPE, the reader
// must accept it and give the same element and attribute names, attribute values and character
// data once both sides' line ends and attribute values are normalised as XML 1.0 says.
#pragma once
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/xml_reader.h"

namespace xml_differential {

// Line ends: CR LF and a lone CR become LF.
inline std::string normalise_line_ends(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') i++;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The tokens both sides are compared by: "<name", "@name=value", "#text" (adjacent character
// data joined, empty runs dropped) and ">" for an element's end.
using Tokens = std::vector<std::string>;

inline void add_text(Tokens& out, std::string& pending) {
  if (!pending.empty()) out.push_back("#" + pending);
  pending.clear();
}

inline std::string qualified(const xmlChar* name, xmlNsPtr ns) {
  std::string n = reinterpret_cast<const char*>(name);
  if (ns && ns->prefix) return reinterpret_cast<const char*>(ns->prefix) + (":" + n);
  return n;
}

inline void oracle_tokens(xmlNodePtr root, Tokens& out) {
  std::string text;
  // An explicit walk: documents may nest deeply.
  std::vector<std::pair<xmlNodePtr, bool>> stack;  // (node, its end is due)
  for (xmlNodePtr n = root; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      stack.push_back({n, false});
      break;
    }
  }
  while (!stack.empty()) {
    auto [n, end] = stack.back();
    stack.pop_back();
    if (end) {
      add_text(out, text);
      out.push_back(">");
      continue;
    }
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      if (n->content) text += reinterpret_cast<const char*>(n->content);
      continue;
    }
    if (n->type != XML_ELEMENT_NODE) continue;
    add_text(out, text);
    out.push_back("<" + qualified(n->name, n->ns));
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
      std::string value;
      for (xmlNodePtr c = a->children; c; c = c->next)
        if (c->content) value += reinterpret_cast<const char*>(c->content);
      out.push_back("@" + qualified(a->name, a->ns) + "=" + value);
    }
    stack.push_back({n, true});
    std::vector<xmlNodePtr> kids;
    for (xmlNodePtr c = n->children; c; c = c->next) kids.push_back(c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, false});
  }
  add_text(out, text);
}

// Attribute value normalisation: line ends, then tab, LF and CR written as such become spaces
// (references are replaced afterwards, so "&#10;" stays a line feed).
inline std::string normalise_value(std::string_view raw) {
  std::string v = normalise_line_ends(raw);
  for (char& c : v)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return v;
}

// The reader's tokens, or nothing when it rejects the input.
inline std::optional<Tokens> reader_tokens(std::string_view input) {
  vh::XmlReader reader(input);
  vh::XmlEvent ev;
  vh::XmlReaderError err;
  std::vector<vh::XmlAttribute> attrs;
  std::string message, value, text;
  Tokens out;
  int depth = 0;
  bool done = false;
  while (!done) {
    if (!reader.next(ev, err)) return std::nullopt;
    switch (ev.kind) {
      case vh::XmlEventKind::StartTag:
      case vh::XmlEventKind::EmptyTag:
        // Only the first top-level element is compared (libxml2 rejects a second).
        if (depth == 0 && !out.empty()) return out;
        add_text(out, text);
        out.push_back("<" + std::string(ev.name));
        if (!vh::xml_read_attributes(ev, attrs, message)) return std::nullopt;
        for (const auto& a : attrs) {
          if (a.name == "xmlns" || a.name.starts_with("xmlns:")) continue;
          if (!vh::xml_unescape(normalise_value(a.value), 0, value, message)) return std::nullopt;
          out.push_back("@" + std::string(a.name) + "=" + value);
        }
        if (ev.kind == vh::XmlEventKind::EmptyTag) {
          out.push_back(">");
        } else {
          depth++;
        }
        break;
      case vh::XmlEventKind::EndTag:
        add_text(out, text);
        out.push_back(">");
        depth--;
        break;
      case vh::XmlEventKind::Text:
        if (depth > 0) {
          if (!vh::xml_unescape(normalise_line_ends(ev.body), 0, value, message)) return std::nullopt;
          text += value;
        }
        break;
      case vh::XmlEventKind::CData:
        if (depth > 0) text += normalise_line_ends(ev.body);
        break;
      case vh::XmlEventKind::End:
        done = true;
        break;
      default:
        break;
    }
  }
  return out;
}

inline void count_error(void* ctx, xmlErrorPtr) { ++*static_cast<int*>(ctx); }

// libxml2's tokens when it parses the input without reporting anything.
inline std::optional<Tokens> oracle(std::string_view input) {
  int errors = 0;
  xmlSetStructuredErrorFunc(&errors, &count_error);
  xmlDocPtr doc = xmlReadMemory(input.data(), int(input.size()), nullptr, "UTF-8", XML_PARSE_NONET);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc || errors) {
    if (doc) xmlFreeDoc(doc);
    return std::nullopt;
  }
  Tokens out;
  oracle_tokens(doc->children, out);
  xmlFreeDoc(doc);
  return out;
}

// "" when the two agree or the input is outside the check, else a description of the difference.
inline std::string check(std::string_view input) {
  // libxml2 ends a document at a NUL byte without a report: such inputs are outside the check.
  if (input.find("<!DOCTYPE") != std::string_view::npos || input.find('\0') != std::string_view::npos) return "";
  std::optional<Tokens> want = oracle(input);
  if (!want) return "";
  std::optional<Tokens> got = reader_tokens(input);
  if (!got) return "the reader rejects what libxml2 accepts";
  if (*got == *want) return "";
  std::string d = "tokens differ:";
  for (size_t i = 0; i < std::max(got->size(), want->size()); i++) {
    std::string g = i < got->size() ? (*got)[i] : "(none)", w = i < want->size() ? (*want)[i] : "(none)";
    if (g != w) return d + " reader [" + g + "] libxml2 [" + w + "] at token " + std::to_string(i);
  }
  return d;
}

}  // namespace xml_differential
