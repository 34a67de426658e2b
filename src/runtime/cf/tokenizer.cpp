// CFStringTokenizer: a string's range cut into words, sentences, paragraphs or line-break
// segments (the Unicode text-segmentation rules), walked token by token; the best language of a
// text from the scripts of its letters; and hyphenation, which this system does not offer.
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utrans.h>

#include <cstring>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

struct CfTokenizerState {
  struct Token {
    uint32_t location = 0;
    uint32_t length = 0;
    uint32_t type = 0;
  };
  std::u16string text;  // the whole string
  uint32_t options = 0;
  std::vector<Token> tokens;  // ascending
  int64_t current = -1;       // the current token's index; -1 before the first, size after the last
};
VH_HOST_STATE_ACCESSORS(CfTokenizerState, cftokenizer)

using namespace cf_detail;

namespace {

constexpr int32_t kNotFound = -1;
// CFStringTokenizerTokenType's bits.
constexpr uint32_t kTokenNormal = 1;
constexpr uint32_t kTokenHasNumbers = 8;
constexpr uint32_t kTokenHasNonLetters = 16;
// The unit is the options' low byte.
constexpr uint32_t kUnitWord = 0, kUnitSentence = 1, kUnitParagraph = 2, kUnitLineBreak = 3, kUnitWordBoundary = 4;
constexpr uint32_t kAttributeLatinTranscription = 1u << 16;
constexpr uint32_t kAttributeLanguage = 1u << 17;

uint32_t token_type(std::u16string_view units) {
  uint32_t type = kTokenNormal;
  for (size_t i = 0; i < units.size(); i++) {
    UChar32 c = units[i];
    if (U16_IS_LEAD(c) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1])) c = U16_GET_SUPPLEMENTARY(c, units[++i]);
    if (u_isdigit(c)) type |= kTokenHasNumbers;
    else if (!u_isalpha(c) && !(u_getIntPropertyValue(c, UCHAR_GENERAL_CATEGORY_MASK) & U_GC_M_MASK))
      type |= kTokenHasNonLetters;
  }
  return type;
}

// The segments [start, end) of the range by the unit; words leave out the pieces between words
// (spaces, punctuation), word boundaries keep them.
std::vector<CfTokenizerState::Token> segment(const std::u16string& text, uint32_t start, uint32_t end, uint32_t unit) {
  std::vector<CfTokenizerState::Token> out;
  std::u16string_view whole(text);
  // Words say whether they hold digits or other non-letters; larger units are plain tokens.
  const bool words = unit == kUnitWord || unit == kUnitWordBoundary;
  auto add = [&](uint32_t a, uint32_t b) {
    if (b > a) out.push_back({a, b - a, words ? token_type(whole.substr(a, b - a)) : kTokenNormal});
  };
  if (unit == kUnitParagraph) {
    // A paragraph runs to and takes in its separator: LF, CR, CR LF, NEL, or PS.
    uint32_t a = start;
    for (uint32_t i = start; i < end; i++) {
      char16_t c = text[i];
      if (c != u'\n' && c != u'\r' && c != 0x85 && c != 0x2029) continue;
      if (c == u'\r' && i + 1 < end && text[i + 1] == u'\n') i++;
      add(a, i + 1);
      a = i + 1;
    }
    add(a, end);
    return out;
  }
  UBreakIteratorType kind = unit == kUnitSentence ? UBRK_SENTENCE : unit == kUnitLineBreak ? UBRK_LINE : UBRK_WORD;
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* it = ubrk_open(kind, "en_US", reinterpret_cast<const UChar*>(text.data() + start), int32_t(end - start), &status);
  if (U_FAILURE(status)) return out;
  int32_t a = ubrk_first(it);
  for (int32_t b = ubrk_next(it); b != UBRK_DONE; a = b, b = ubrk_next(it)) {
    if (unit == kUnitWord && ubrk_getRuleStatus(it) < UBRK_WORD_NONE_LIMIT) continue;
    add(start + uint32_t(a), start + uint32_t(b));
  }
  ubrk_close(it);
  return out;
}

// The string's text and the range (clipped to it) cut into tokens.
void load(Environment& env, GuestAddr tokenizer, GuestAddr str, int32_t location, int32_t length) {
  std::u16string text = str ? *ns_string_units(env, str) : std::u16string();
  const uint32_t n = uint32_t(text.size());
  const uint32_t start = std::min<uint32_t>(location < 0 ? 0 : uint32_t(location), n);
  const uint32_t end = length < 0 ? start : uint32_t(std::min<uint64_t>(uint64_t(start) + uint32_t(length), n));
  CfTokenizerState& s = *objc_host_object_get_cftokenizer(objc_runtime(env), tokenizer);
  s.tokens = segment(text, start, end, s.options & 0xFF);
  s.text = std::move(text);
  s.current = -1;
}

CfTokenizerState& tokenizer_of(Environment& env, GuestAddr obj) {
  CfTokenizerState* s = obj ? objc_host_object_get_cftokenizer(objc_runtime(env), obj) : nullptr;
  if (!s) env_guest_crash(env, "CFStringTokenizer function called on an object that is no CFStringTokenizer");
  return *s;
}

GuestAddr CFStringTokenizerCreate(Environment& env, GuestAddr, GuestAddr str, int32_t location, int32_t length,
                                  uint32_t options, GuestAddr) {
  const uint32_t unit = options & 0xFF;
  if (unit > kUnitWordBoundary) env_guest_crash(env, "CFStringTokenizerCreate with unknown unit " + std::to_string(unit));
  GuestAddr obj = alloc_of(env, "__CFStringTokenizer");
  objc_host_object_insert_cftokenizer(objc_runtime(env), obj, CfTokenizerState{{}, options, {}, -1});
  load(env, obj, str, location, length);
  return obj;
}

void CFStringTokenizerSetString(Environment& env, GuestAddr tokenizer, GuestAddr str, int32_t location, int32_t length) {
  tokenizer_of(env, tokenizer);
  load(env, tokenizer, str, location, length);
}

uint32_t CFStringTokenizerAdvanceToNextToken(Environment& env, GuestAddr tokenizer) {
  CfTokenizerState& s = tokenizer_of(env, tokenizer);
  if (s.current < int64_t(s.tokens.size())) s.current++;
  return s.current < int64_t(s.tokens.size()) ? s.tokens[size_t(s.current)].type : 0;
}

// The token holding the index becomes the current one; none (between words, outside the range)
// leaves no current token.
uint32_t CFStringTokenizerGoToTokenAtIndex(Environment& env, GuestAddr tokenizer, int32_t index) {
  CfTokenizerState& s = tokenizer_of(env, tokenizer);
  s.current = int64_t(s.tokens.size());
  for (size_t i = 0; i < s.tokens.size(); i++)
    if (index >= 0 && uint32_t(index) >= s.tokens[i].location && uint32_t(index) - s.tokens[i].location < s.tokens[i].length) {
      s.current = int64_t(i);
      return s.tokens[i].type;
    }
  return 0;
}

const CfTokenizerState::Token* current_token(CfTokenizerState& s) {
  return s.current >= 0 && s.current < int64_t(s.tokens.size()) ? &s.tokens[size_t(s.current)] : nullptr;
}

CfRange CFStringTokenizerGetCurrentTokenRange(Environment& env, GuestAddr tokenizer) {
  const CfTokenizerState::Token* t = current_token(tokenizer_of(env, tokenizer));
  return t ? CfRange{int32_t(t->location), int32_t(t->length)} : CfRange{kNotFound, 0};
}

// A token of these units is never compound: no sub-tokens, and the array is left as it is.
int32_t CFStringTokenizerGetCurrentSubTokens(Environment& env, GuestAddr tokenizer, GuestAddr, int32_t, GuestAddr) {
  tokenizer_of(env, tokenizer);
  return 0;
}

// The language of a text from the script most of its letters are written in; NULL for a text
// without letters. Latin letters count as English.
std::optional<std::string_view> language_of(std::u16string_view units) {
  struct Vote {
    UScriptCode script;
    std::string_view language;
    uint32_t count = 0;
  };
  Vote votes[] = {{USCRIPT_LATIN, "en"},      {USCRIPT_HAN, "zh-Hans"}, {USCRIPT_HIRAGANA, "ja"}, {USCRIPT_KATAKANA, "ja"},
                  {USCRIPT_HANGUL, "ko"},     {USCRIPT_CYRILLIC, "ru"}, {USCRIPT_GREEK, "el"},    {USCRIPT_ARABIC, "ar"},
                  {USCRIPT_HEBREW, "he"},     {USCRIPT_THAI, "th"},     {USCRIPT_DEVANAGARI, "hi"}};
  bool kana = false;
  for (size_t i = 0; i < units.size(); i++) {
    UChar32 c = units[i];
    if (U16_IS_LEAD(c) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1])) c = U16_GET_SUPPLEMENTARY(c, units[++i]);
    if (!u_isalpha(c)) continue;
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(c, &status);
    for (Vote& v : votes)
      if (v.script == script) v.count++;
    kana = kana || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
  }
  const Vote* best = nullptr;
  for (const Vote& v : votes)
    if (v.count && (!best || v.count > best->count)) best = &v;
  if (!best) return std::nullopt;
  // Han characters beside kana are Japanese.
  if (best->script == USCRIPT_HAN && kana) return "ja";
  return best->language;
}

GuestAddr CFStringTokenizerCopyBestStringLanguage(Environment& env, GuestAddr str, int32_t location, int32_t length) {
  std::u16string text = str ? *ns_string_units(env, str) : std::u16string();
  const size_t start = std::min<size_t>(location < 0 ? 0 : size_t(location), text.size());
  const size_t n = length < 0 ? 0 : std::min<size_t>(size_t(length), text.size() - start);
  std::optional<std::string_view> language = language_of(std::u16string_view(text).substr(start, n));
  return language ? ns_string_from_utf8(env, *language) : 0;
}

// The current token's language or Latin transcription, as a new string; NULL without a current
// token or for any other attribute.
GuestAddr CFStringTokenizerCopyCurrentTokenAttribute(Environment& env, GuestAddr tokenizer, uint32_t attribute) {
  CfTokenizerState& s = tokenizer_of(env, tokenizer);
  const CfTokenizerState::Token* t = current_token(s);
  if (!t) return 0;
  std::u16string token = s.text.substr(t->location, t->length);
  if (attribute == kAttributeLanguage) {
    std::optional<std::string_view> language = language_of(token);
    return language ? ns_string_from_utf8(env, *language) : 0;
  }
  if (attribute != kAttributeLatinTranscription) return 0;
  UErrorCode status = U_ZERO_ERROR;
  static constexpr char16_t kId[] = u"Any-Latin";
  UTransliterator* trans = utrans_openU(reinterpret_cast<const UChar*>(kId), -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status);
  if (U_FAILURE(status)) return 0;
  std::u16string buffer = token;
  buffer.resize(token.size() * 4 + 16);
  int32_t length = int32_t(token.size()), limit = length;
  utrans_transUChars(trans, reinterpret_cast<UChar*>(buffer.data()), &length, int32_t(buffer.size()), 0, &limit, &status);
  utrans_close(trans);
  if (U_FAILURE(status)) return 0;
  buffer.resize(size_t(length));
  return ns_string_from_utf8(env, ns_text_from_units(buffer));
}

// ---- hyphenation ----

bool CFStringIsHyphenationAvailableForLocale(Environment&, GuestAddr) { return false; }
int32_t CFStringGetHyphenationLocationBeforeIndex(Environment&, GuestAddr, int32_t, int32_t, int32_t, uint32_t,
                                                  GuestAddr, GuestAddr) {
  return kNotFound;
}

constexpr HostClassDescriptor kTokenizerClasses[] = {
    {"__CFStringTokenizer", {}, {}, "NSObject"},
};

constexpr HostFunctionEntry kTokenizerFunctions[] = {
    {"_CFStringTokenizerCreate", host_fn<&CFStringTokenizerCreate>},
    {"_CFStringTokenizerSetString", host_fn<&CFStringTokenizerSetString>},
    {"_CFStringTokenizerAdvanceToNextToken", host_fn<&CFStringTokenizerAdvanceToNextToken>},
    {"_CFStringTokenizerGoToTokenAtIndex", host_fn<&CFStringTokenizerGoToTokenAtIndex>},
    {"_CFStringTokenizerGetCurrentTokenRange", host_fn<&CFStringTokenizerGetCurrentTokenRange>},
    {"_CFStringTokenizerGetCurrentSubTokens", host_fn<&CFStringTokenizerGetCurrentSubTokens>},
    {"_CFStringTokenizerCopyCurrentTokenAttribute", host_fn<&CFStringTokenizerCopyCurrentTokenAttribute>},
    {"_CFStringTokenizerCopyBestStringLanguage", host_fn<&CFStringTokenizerCopyBestStringLanguage>},
    {"_CFStringTokenizerGetTypeID", host_fn<&cf_type_id<kCfStringTokenizerTypeId>>, HostCallKind::leaf},
    {"_CFStringIsHyphenationAvailableForLocale", host_fn<&CFStringIsHyphenationAvailableForLocale>},
    {"_CFStringGetHyphenationLocationBeforeIndex", host_fn<&CFStringGetHyphenationLocationBeforeIndex>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_tokenizer_functions() { return kTokenizerFunctions; }
std::span<const HostClassDescriptor> cf_tokenizer_classes() { return kTokenizerClasses; }

}  // namespace vh
