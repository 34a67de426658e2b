// People as vCard 3.0 text and back: the names, nickname, organisation, job title, note, and the
// phone numbers, email addresses and web addresses with their labels. A standard label becomes a
// TYPE parameter; any other label rides on a grouped X-ABLabel line.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/offline/addressbook/addressbook_internal.h"

namespace vh {

namespace {

using namespace ab_property;

// The single-valued text properties a card carries, each by its own line.
constexpr std::pair<std::string_view, uint32_t> kTextLines[] = {
    {"NICKNAME", kNickname}, {"TITLE", kJobTitle}, {"NOTE", kNote}};
// The multi-valued properties: phone numbers, email addresses, web addresses.
constexpr std::pair<std::string_view, uint32_t> kListLines[] = {{"TEL", kPhone}, {"EMAIL", kEmail}, {"URL", kURL}};

// A label's TYPE parameters for the property's line, or nothing for a label of the app's own.
std::optional<std::string_view> label_types(std::string_view label, uint32_t property) {
  // Some entries hold two parameters: the caller puts ";type=" in front, so a work fax comes out
  // as "TEL;type=WORK;type=FAX". types_label maps these back, so a label added here needs a
  // matching case there.
  static constexpr std::pair<std::string_view, std::string_view> kPhoneTypes[] = {
      {"_$!<Mobile>!$_", "CELL"},          {"iPhone", "IPHONE"},  {"_$!<Main>!$_", "MAIN"},
      {"_$!<HomeFAX>!$_", "HOME;type=FAX"}, {"_$!<WorkFAX>!$_", "WORK;type=FAX"},
      {"_$!<Pager>!$_", "PAGER"}};
  static constexpr std::pair<std::string_view, std::string_view> kCommonTypes[] = {
      {"_$!<Home>!$_", "HOME"}, {"_$!<Work>!$_", "WORK"}, {"_$!<Other>!$_", "OTHER"}};
  // The phone table applies to phone numbers alone. "iPhone" on an email address therefore finds
  // no type and is written as a label of the app's own.
  if (property == kPhone)
    for (const auto& [l, t] : kPhoneTypes)
      if (l == label) return t;
  for (const auto& [l, t] : kCommonTypes)
    if (l == label) return t;
  return std::nullopt;
}

// The label a line's TYPE parameters stand for.
std::string_view types_label(const std::vector<std::string>& types, uint32_t property) {
  // An exact comparison, which relies on parse_line having put the types in upper case.
  auto has = [&](std::string_view t) { return std::find(types.begin(), types.end(), t) != types.end(); };
  if (property == kPhone) {
    // FAX is tested before the common types because a fax line also carries HOME or WORK: {WORK,
    // FAX} must become the work fax label, not plain work. A fax without WORK counts as a home
    // fax.
    if (has("FAX")) return has("WORK") ? "_$!<WorkFAX>!$_" : "_$!<HomeFAX>!$_";
    if (has("CELL")) return "_$!<Mobile>!$_";
    if (has("IPHONE")) return "iPhone";
    if (has("MAIN")) return "_$!<Main>!$_";
    if (has("PAGER")) return "_$!<Pager>!$_";
  }
  if (has("HOME")) return "_$!<Home>!$_";
  if (has("WORK")) return "_$!<Work>!$_";
  // Reached for no types and for unknown ones, so a line written without a label is read back with
  // the "other" label.
  return "_$!<Other>!$_";
}

// Keeps a value on one line and its semicolons from being taken for field breaks. A line feed
// becomes a backslash and n, and a carriage return is dropped, so a CR LF pair in the text turns
// into one escaped line break.
std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c != '\r') out += c;
  }
  return out;
}
std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    // A backslash that is the last character has nothing to escape and is kept as it stands.
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' || next == 'N' ? '\n' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}
// The fields of a structured value, split at the semicolons that no backslash escapes.
std::vector<std::string> fields(std::string_view value) {
  // Starts with one empty field, so even an empty value gives one element and f[0] can be read
  // without a size check.
  std::vector<std::string> out(1);
  for (size_t i = 0; i < value.size(); i++) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      // The escape pair is copied unchanged and decoded after the split. For a\;b;c the fields are
      // first a\;b and c, then a;b and c; decoding first would yield three.
      out.back() += value.substr(i, 2);
      i++;
    } else if (value[i] == ';') {
      out.emplace_back();
    } else {
      out.back() += value[i];
    }
  }
  for (std::string& f : out) f = unescape(f);
  return out;
}
std::string upper(std::string_view text) {
  std::string out(text);
  // The cast is needed because std::toupper is undefined for negative values, which bytes of
  // non-ASCII text can be where char is signed.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// ---- people to text ----

bool is_string(Environment& env, GuestAddr obj) { return obj && ns_is_kind_of(env, obj, "NSString"); }

void write_person(Environment& env, GuestAddr person, std::string& out) {
  auto text = [&](uint32_t property) { return escape(ab_record_string(env, person, property)); };
  out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  // The field order is last, first, middle, prefix, suffix, and the order array in read_person
  // must match it. Absent names leave empty fields: first name Ann with prefix Dr gives
  // "N:;Ann;;Dr;".
  out += "N:" + text(kLastName) + ";" + text(kFirstName) + ";" + text(kMiddleName) + ";" + text(kPrefix) + ";" +
         text(kSuffix) + "\r\n";
  std::string full;
  // Display order, unlike the N line. The raw strings are joined here and escaped once as a whole
  // below; using the text helper would escape them twice. Prefix Dr and first name Ann give "Dr
  // Ann".
  for (uint32_t property : {kPrefix, kFirstName, kMiddleName, kLastName, kSuffix}) {
    const std::string part = ab_record_string(env, person, property);
    if (part.empty()) continue;
    if (!full.empty()) full += ' ';
    full += part;
  }
  if (full.empty()) full = ab_record_string(env, person, kOrganization);
  out += "FN:" + escape(full) + "\r\n";
  for (const auto& [name, property] : kTextLines)
    if (std::string value = text(property); !value.empty()) out += std::string(name) + ":" + value + "\r\n";
  const std::string org = text(kOrganization), department = text(kDepartment);
  // The semicolon is written even without a department; on reading, the empty second field is
  // skipped by set_text.
  if (!org.empty() || !department.empty()) out += "ORG:" + org + ";" + department + "\r\n";
  // Counts across all three lists and restarts with each person. Groups must differ within a card,
  // because read_person looks labels up by group name.
  int item = 0;
  for (const auto& [name, property] : kListLines) {
    const AbPersonState& s = ab_record_state(env, person);
    auto it = s.properties.find(property);
    GuestAddr mv = it == s.properties.end() ? 0 : it->second;
    // The stored value may be absent, NULL or another kind of object. It is tested here because
    // ab_multi_value_state would end in a fatal guest error.
    if (!mv || !objc_host_object_get_abmultivalue(objc_runtime(env), mv)) continue;
    // A copy, so the loop holds no reference into the multi-value's state while the string
    // functions are called.
    const std::vector<AbMultiValueEntry> entries = ab_multi_value_state(env, mv).entries;
    for (const AbMultiValueEntry& e : entries) {
      if (!is_string(env, e.value)) continue;
      const std::string value = escape(ns_string_to_utf8(env, e.value));
      const std::string label = is_string(env, e.label) ? ns_string_to_utf8(env, e.label) : std::string();
      std::string line(name);
      if (property == kEmail) line += ";type=INTERNET";
      if (std::optional<std::string_view> types = label_types(label, property)) {
        out += line + ";type=" + std::string(*types) + ":" + value + "\r\n";
      } else if (!label.empty()) {
        const std::string group = "item" + std::to_string(++item);
        // The label travels on a second line tied by the shared group: a number 123 labelled Boat
        // becomes "item1.TEL:123" followed by "item1.X-ABLabel:Boat".
        out += group + "." + line + ":" + value + "\r\n";
        out += group + ".X-ABLabel:" + escape(label) + "\r\n";
      } else {
        out += line + ":" + value + "\r\n";
      }
    }
  }
  out += "END:VCARD\r\n";
}

GuestAddr ABPersonCreateVCardRepresentationWithPeople(Environment& env, GuestAddr people) {
  std::string text;
  // The cards simply follow one another in array order, and an empty array gives data of zero
  // length.
  for (GuestAddr person : ns_array_to_vec(env, people)) write_person(env, person, text);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), {bytes, text.size()});
}

// ---- text to people ----

struct Line {
  // Group and name are in upper case for comparison; the value is still escaped, because N and ORG
  // have to be split before they are decoded.
  std::string group, name, value;
  std::vector<std::string> types;  // upper-case TYPE values, bare parameters included
};

std::optional<Line> parse_line(std::string_view text) {
  // The first colon ends the head, so further colons, as in a web address, stay in the value. As
  // an example, "item1.TEL;type=home,voice:123" gives group ITEM1, name TEL, types HOME and VOICE,
  // and value 123.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Line line;
  line.value = std::string(text.substr(colon + 1));
  std::string_view head = text.substr(0, colon);
  size_t semi = head.find(';');
  std::string_view name = head.substr(0, semi);
  if (size_t dot = name.find('.'); dot != std::string_view::npos) {
    line.group = upper(name.substr(0, dot));
    name = name.substr(dot + 1);
  }
  line.name = upper(name);
  while (semi != std::string_view::npos) {
    // Each round drops everything through the last semicolon found and takes the text up to the
    // next one; when there is no next one, the rest of the head is the final parameter.
    head = head.substr(semi + 1);
    semi = head.find(';');
    std::string param = upper(head.substr(0, semi));
    // A parameter of another kind keeps its name, such as "CHARSET=UTF-8", and so matches none of
    // the types that types_label looks for.
    if (param.starts_with("TYPE=")) param = param.substr(5);
    size_t start = 0;
    while (start <= param.size()) {
      size_t comma = param.find(',', start);
      if (comma == std::string::npos) comma = param.size();
      // Empty pieces are left out, so "TYPE=" or a doubled comma adds no type.
      if (comma > start) line.types.push_back(param.substr(start, comma - start));
      start = comma + 1;
    }
  }
  return line;
}

// The lines of the text with folded lines joined and line ends of either kind taken off.
std::vector<std::string> unfolded_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(i, end - i);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // A line starting with a space or tab continues the one before, without that first character:
    // "NOTE:ab" and " cd" join as "NOTE:abcd". At the very start there is nothing to join, so such
    // a line is kept whole.
    if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t') && !lines.empty()) lines.back() += raw.substr(1);
    else lines.emplace_back(raw);
    i = end + 1;
  }
  return lines;
}

GuestAddr new_text(Environment& env, std::string_view text) { return ns_string_from_utf8(env, text); }

void set_text(Environment& env, GuestAddr person, uint32_t property, const std::string& text) {
  // Empty text leaves the property as it was, so an empty field neither creates a value nor clears
  // an earlier one.
  if (text.empty()) return;
  GuestAddr value = new_text(env, text);
  ab_record_set_value(env, person, property, value);
  // The record has retained the string for itself, so the reference from its creation is given up
  // here.
  objc_release(env, value);
}

GuestAddr read_person(Environment& env, const std::vector<Line>& card) {
  GuestAddr person = ab_person_create(env);
  // Labels are gathered in a pass of their own, because an X-ABLabel line may come after the line
  // it belongs to, as it does in write_person's output. If a group has several, the last one
  // counts.
  std::map<std::string, std::string> group_labels;
  for (const Line& l : card)
    if (l.name == "X-ABLABEL" && !l.group.empty()) group_labels[l.group] = unescape(l.value);
  bool named = false;
  std::string full_name;
  // One multi-value per property, so that several TEL lines end up in a single list in the order
  // of the card.
  std::map<uint32_t, GuestAddr> lists;
  for (const Line& l : card) {
    if (l.name == "N") {
      const std::vector<std::string> f = fields(l.value);
      const uint32_t order[] = {kLastName, kFirstName, kMiddleName, kPrefix, kSuffix};
      // Bounded on both sides: missing fields leave their properties unset and fields past the
      // fifth are ignored. "N:;Ann" sets the first name alone.
      for (size_t i = 0; i < f.size() && i < std::size(order); i++) set_text(env, person, order[i], f[i]);
      named = true;
    } else if (l.name == "FN") {
      full_name = unescape(l.value);
    } else if (l.name == "ORG") {
      const std::vector<std::string> f = fields(l.value);
      set_text(env, person, kOrganization, f[0]);
      if (f.size() > 1) set_text(env, person, kDepartment, f[1]);
    }
    for (const auto& [name, property] : kTextLines)
      if (l.name == name) set_text(env, person, property, unescape(l.value));
    for (const auto& [name, property] : kListLines) {
      if (l.name != name) continue;
      // Indexing the map creates the slot as 0, and the reference lets the next line fill it when
      // the property first occurs.
      GuestAddr& mv = lists[property];
      if (!mv) mv = ab_multi_value_create(env, ab_type::kMultiString);
      // A label from the line's own group takes precedence over its TYPE parameters. Lines without
      // a group fall back to the types.
      auto own = group_labels.find(l.group);
      const std::string label =
          !l.group.empty() && own != group_labels.end() ? own->second : std::string(types_label(l.types, property));
      GuestAddr value = new_text(env, unescape(l.value)), label_text = new_text(env, label);
      ab_multi_value_append(env, mv, value, label_text);
      objc_release(env, value);
      objc_release(env, label_text);
    }
  }
  // The formatted name goes undivided into the first name, and just for cards with no N line; an N
  // line with empty fields is enough to rule it out.
  if (!named) set_text(env, person, kFirstName, full_name);
  for (const auto& [property, mv] : lists) {
    // The record retains the finished list, after which the creation reference is released.
    ab_record_set_value(env, person, property, mv);
    objc_release(env, mv);
  }
  return person;
}

// Every card of the data, in order (+1 array); an empty array when the data holds none.
GuestAddr ABPersonCreatePeopleInSourceWithVCardRepresentation(Environment& env, GuestAddr, GuestAddr data) {
  // The string view below points into this vector, which must therefore stay alive until the text
  // has been split into lines.
  const std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<GuestAddr> people;
  // Holds a value only between BEGIN and END, so lines outside a card are ignored.
  std::optional<std::vector<Line>> card;
  for (const std::string& raw : unfolded_lines(text)) {
    std::optional<Line> line = parse_line(raw);
    if (!line) continue;
    if (line->name == "BEGIN" && upper(line->value) == "VCARD") {
      // Starts afresh even inside an open card, dropping the lines of a card that was never ended.
      card.emplace();
    } else if (line->name == "END" && upper(line->value) == "VCARD") {
      // People are made at END alone: a card cut off before it yields no one, and a stray END has
      // no effect.
      if (card) people.push_back(read_person(env, *card));
      card.reset();
    } else if (card) {
      card->push_back(std::move(*line));
    }
  }
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), people);
  // The array holds its own references to the people, so those from read_person are released once
  // it exists.
  for (GuestAddr person : people) objc_release(env, person);
  return array;
}

const HostFunctionEntry kVCardFunctions[] = {
    {"_ABPersonCreateVCardRepresentationWithPeople", host_fn<&ABPersonCreateVCardRepresentationWithPeople>},
    {"_ABPersonCreatePeopleInSourceWithVCardRepresentation",
     host_fn<&ABPersonCreatePeopleInSourceWithVCardRepresentation>},
};

}  // namespace

std::span<const HostFunctionEntry> ab_vcard_functions() { return kVCardFunctions; }

}  // namespace vh
