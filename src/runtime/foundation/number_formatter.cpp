// NSNumberFormatter: the formatter object's settings (getters and setters over the state of
// number_format.h), its texts and readings, its copies, and the class-wide behaviour.
#include "runtime/foundation/number_formatter.h"

#include <cmath>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/number_format.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

using NfState = NsNumberFormatterState;

// The class-wide default behaviour (+setDefaultFormatterBehavior:), for formatters made later.
struct NumberFormatterDefaults {
  // Starts at the 10.4 behaviour and stays non-zero, because the class setter turns 0 into this
  // same value; init can therefore copy it without a check.
  uint32_t behavior = kNumberFormatterBehavior10_4;
};

// Null means the object carries no formatter state. The methods below test for that and either
// answer a default or do nothing, so a new method has to test too.
NfState* nf_state(Environment& env, GuestAddr self) { return objc_host_object_get_nsnumberformatter(objc_runtime(env), self); }
// The state a setter changes, without the formatter kept for the settings it had.
NfState* nf_changing(Environment& env, GuestAddr self) {
  // Setters that affect the text or the reading come through here, and they do so only once their
  // argument has been read and accepted. A refused argument then leaves both the settings and the
  // kept formatter as they were.
  NfState* s = nf_state(env, self);
  // Dropped before the caller writes its field, so no later text or reading can use a formatter
  // built from the old settings.
  if (s) s->format.reset();
  return s;
}
// The string is autoreleased, so getters hand it out without the app owing a release.
GuestAddr nf_string(Environment& env, std::string_view text) { return ns_string_new_autoreleased(env, text); }
// An optional text argument: nil gives nothing.
std::optional<std::string> nf_text_or_nil(Environment& env, GuestAddr str) {
  // Nil is kept apart from a string that has no characters: nil becomes nullopt and clears a
  // setting, while the other is stored as a text the app has set.
  if (!str) return std::nullopt;
  return ns_string_to_utf8(env, str);
}
// A symbol setter's text: nil (nothing), the text, or a refusal (false) for one too long.
bool nf_symbol_or_nil(Environment& env, GuestAddr str, std::optional<std::string>& text) {
  // The out parameter is filled even when the answer is false, so callers must test the result
  // before they store it.
  text = nf_text_or_nil(env, str);
  // Nullopt passes without a length test, since clearing a setting has no text to measure.
  return !text || ns_formatter_symbol_fits(*text);
}
// An argument that yields no number value comes back as nullopt. The optional settings are cleared
// by it, and the rounding increment takes it as 0.
std::optional<double> nf_double_or_nil(Environment& env, GuestAddr number) {
  std::optional<NumberValue> n = ns_number_value_of(env, number);
  if (!n) return std::nullopt;
  return ns_number_to_double(*n);
}
// Turns a stored double back into a number object, choosing the integer kind where nothing is
// lost: 100.0 goes out as the integer 100, 0.5 as a double.
GuestAddr nf_number(Environment& env, double v) {
  // 9e15 lies just under 2^53 (about 9.007e15), so each whole double in this range is exact and
  // the cast to int64_t cannot overflow. NaN fails the first test and the infinities fail the
  // second, so both go out as doubles.
  if (v == std::trunc(v) && std::fabs(v) < 9e15) return ns_number_new_autoreleased(env, NumberValue::of_int(int64_t(v)));
  return ns_number_new_autoreleased(env, NumberValue::of_double(v));
}

GuestAddr NSNumberFormatter_init(Environment& env, GuestAddr self, GuestAddr) {
  NfState s;
  // Copied at this moment, so a later setDefaultFormatterBehavior: does not reach formatters that
  // already exist.
  s.formatter_behavior = env_state<NumberFormatterDefaults>(env).behavior;
  // The shortcuts are switched off when the environment runs the plain engine.
  s.shortcuts = !env_plain_engine(env);
  // Until this insert the state is a local value; from here on nf_state finds it by the object's
  // address.
  objc_host_object_insert_nsnumberformatter(objc_runtime(env), self, std::move(s));
  return self;
}
void NSNumberFormatter_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The handles are copied out first because a release can run an app object's own dealloc. The
  // state pointer is not touched again once the releases begin.
  std::array<GuestAddr, kNumberTextAttributeSlots> held{};
  if (NfState* s = nf_state(env, self)) held = s->text_attributes;
  // Gives back one retain for each filled slot, the one taken by setTextAttributes or by
  // copyWithZone:.
  for (GuestAddr o : held)
    if (o) objc_release(env, o);
  // The formatter itself goes last, after the objects it held have been released.
  objc_free_object(env, self);
}
// A copy has the same settings; the text attributes are shared, retained once more.
GuestAddr NSNumberFormatter_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // The object's first word is its class, so copying an instance of an app's subclass gives an
  // instance of that subclass, not a plain NSNumberFormatter.
  GuestAddr copy = objc_alloc_instance(env, env_memory(env).read_u32(self));
  NfState s;
  // Copied by value, so later changes to either formatter do not show in the other. A receiver
  // without state gives a copy with the initial settings.
  if (const NfState* mine = nf_state(env, self)) s = *mine;
  // Both formatters will release these handles in their dealloc. Without the extra retain, the
  // second dealloc would release an object the copy never owned.
  for (GuestAddr o : s.text_attributes)
    if (o) objc_retain(env, o);
  objc_host_object_insert_nsnumberformatter(objc_runtime(env), copy, std::move(s));
  // Not autoreleased: the caller owns the copy, as Cocoa's copy methods require.
  return copy;
}

uint32_t NSNumberFormatter_numberStyle(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // Answers the style last recorded in the state, or 0 for a receiver without state.
  return s ? s->number_style : 0;
}
void NSNumberFormatter_setNumberStyle(Environment& env, GuestAddr self, GuestAddr, uint32_t style) {
  // The class method localizedStringFromNumber:numberStyle: applies its style through this same
  // function, so a change to what a style means reaches both.
  if (NfState* s = nf_changing(env, self)) ns_number_formatter_apply_style(*s, style);
}

// Integer, boolean and unsigned settings; a receiver without state answers the fresh value.
template <auto Field>
auto NSNumberFormatter_get(Environment& env, GuestAddr self, GuestAddr) {
  // Field is a member pointer, so one body serves fields of several types. The auto return type
  // follows the field and drops references, so the caller gets a copy of the value, never a
  // reference into the state.
  const NfState* s = nf_state(env, self);
  // Built once, on the first call of each instantiation, and never written, so the fallback costs
  // no new state per call.
  static const NfState fresh;
  return (s ? *s : fresh).*Field;
}
// Stores the value unchanged, negative ones included. The table uses it for the two grouping
// sizes; the digit counts go through setBound, which also keeps their pairs in order.
template <int32_t NfState::*Field>
void NSNumberFormatter_setInt(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  if (NfState* s = nf_changing(env, self)) s->*Field = v;
}
// Stores the value unchanged, with no check against known modes or positions. It serves the
// rounding mode, the format width and the padding position.
template <uint32_t NfState::*Field>
void NSNumberFormatter_setUInt(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  if (NfState* s = nf_changing(env, self)) s->*Field = v;
}
// An Objective-C BOOL fills only the low byte of its 32-bit argument, so the upper bits are masked
// off: 0x100 reads as NO, while 1 and 2 both read as YES.
template <bool NfState::*Field>
void NSNumberFormatter_setBool(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  if (NfState* s = nf_changing(env, self)) s->*Field = (v & 0xFF) != 0;
}
// A minimum above the maximum raises the maximum, a maximum below the minimum lowers it.
template <int32_t NfState::*Field, int32_t NfState::*Other, bool IsMinimum>
void NSNumberFormatter_setBound(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  NfState* s = nf_changing(env, self);
  if (!s) return;
  // The value just set wins, and its partner is moved to meet it. With a range of 0 to 3, a
  // minimum of 4 gives 4 to 4; with a range of 2 to 5, a maximum of 1 gives 1 to 1.
  s->*Field = v;
  // Equal bounds are left alone. The partner is written straight into the state, so setting one
  // bound can change what the other getter answers.
  if (IsMinimum ? s->*Other < v : s->*Other > v) s->*Other = v;
}

// Symbols: the app's, else the locale's.
template <NumberSymbol Which>
GuestAddr NSNumberFormatter_symbol(Environment& env, GuestAddr self, GuestAddr) {
  // The lookup of an override and its fallback happens inside symbol(); only a receiver without
  // state takes the second arm here.
  const NfState* s = nf_state(env, self);
  // InternationalCurrency is handled apart and answers the same "USD" that currencyCode gives
  // without state. The other symbols come from the default table, wrapped in std::string so that
  // both arms have one type.
  return nf_string(env, s ? s->symbol(Which) : (Which == NumberSymbol::InternationalCurrency
                                                     ? std::string("USD")
                                                     : std::string(ns_number_default_symbol(Which))));
}
template <NumberSymbol Which>
void NSNumberFormatter_setSymbol(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  std::optional<std::string> t;
  // A text that is too long ends the call before nf_changing, so the earlier symbol stays in
  // force.
  if (!nf_symbol_or_nil(env, text, t)) return;
  // The enum value is the index into the symbols array. Nil stores nullopt in the slot, which
  // takes the app's symbol away.
  if (NfState* s = nf_changing(env, self)) s->symbols[size_t(Which)] = std::move(t);
}

GuestAddr NSNumberFormatter_currencyCode(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // A receiver without state answers "USD", which pairs with the "$" that currencySymbol gives in
  // the same case.
  return nf_string(env, s ? s->currency_code : "USD");
}
// The texts are read before the state is looked up: reading an app's string subclass is a
// message send.
void NSNumberFormatter_setCurrencyCode(Environment& env, GuestAddr self, GuestAddr, GuestAddr code) {
  std::string text = ns_string_to_utf8(env, code);
  // Uses the same length limit as the symbols; a code beyond it leaves the old one in place.
  if (!ns_formatter_symbol_fits(text)) return;
  if (NfState* s = nf_changing(env, self)) s->currency_code = std::move(text);
}
GuestAddr NSNumberFormatter_currencySymbol(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // The field is not answered directly: the symbol is worked out from the whole state by
  // ns_number_formatter_currency_symbol.
  return nf_string(env, s ? ns_number_formatter_currency_symbol(*s) : "$");
}
void NSNumberFormatter_setCurrencySymbol(Environment& env, GuestAddr self, GuestAddr, GuestAddr symbol) {
  std::string text = ns_string_to_utf8(env, symbol);
  // Checked before the state is touched, so a refused symbol also keeps the formatter already
  // built.
  if (!ns_formatter_symbol_fits(text)) return;
  if (NfState* s = nf_changing(env, self)) s->currency_symbol = std::move(text);
}
GuestAddr NSNumberFormatter_zeroSymbol(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // Unlike the other symbols this one has no default to fall back on, so nil tells the app that
  // none is set.
  return s && s->zero_symbol ? nf_string(env, *s->zero_symbol) : 0;
}
void NSNumberFormatter_setZeroSymbol(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  std::optional<std::string> t;
  if (!nf_symbol_or_nil(env, text, t)) return;
  // Nil is stored as nullopt, after which the getter answers nil again.
  if (NfState* s = nf_changing(env, self)) s->zero_symbol = std::move(t);
}

// Prefixes and suffixes: the app's, else the pattern's with its symbols written out.
template <bool Negative, bool Suffix>
GuestAddr NSNumberFormatter_affix(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // One arm is an lvalue and the other a temporary, so the conditional produces a temporary. The
  // helper therefore works on a copy of the state, and nothing it did to its argument would reach
  // the formatter.
  return nf_string(env, ns_number_formatter_affix(s ? *s : NfState{}, Negative, Suffix));
}
// One setter serves all four affixes through the member pointer. Nil removes the app's affix, and
// the getter goes back to the one from the pattern.
template <std::optional<std::string> NfState::*Field>
void NSNumberFormatter_setAffix(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  std::optional<std::string> t;
  if (!nf_symbol_or_nil(env, text, t)) return;
  if (NfState* s = nf_changing(env, self)) s->*Field = std::move(t);
}

template <bool Negative>
GuestAddr NSNumberFormatter_format(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // As with the affixes, the pattern is made from a copy of the state, or from the initial
  // settings when the receiver has none.
  return nf_string(env, ns_number_formatter_pattern(s ? *s : NfState{}, Negative));
}
void NSNumberFormatter_setPositiveFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format) {
  std::string text = ns_string_to_utf8(env, format);
  // Patterns have a length check of their own, separate from the one for symbols. One that fails
  // it changes nothing.
  if (!ns_formatter_format_fits(text)) return;
  // The pattern is applied to the state as a whole rather than stored in one field, so it has to
  // run after nf_changing has dropped the kept formatter.
  if (NfState* s = nf_changing(env, self)) ns_number_formatter_apply_format(*s, text);
}
void NSNumberFormatter_setNegativeFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format) {
  std::optional<std::string> text = nf_text_or_nil(env, format);
  // Only a given text is measured. Nil is passed on as nullopt, so
  // ns_number_formatter_set_negative_format can tell "no negative pattern" from a pattern.
  if (text && !ns_formatter_format_fits(*text)) return;
  if (NfState* s = nf_changing(env, self)) ns_number_formatter_set_negative_format(*s, std::move(text));
}

// Number-valued settings; nil for one not set.
template <std::optional<double> NfState::*Field>
GuestAddr NSNumberFormatter_numberSetting(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // The test asks whether the optional holds a value, not whether that value is zero: a minimum
  // set to 0 answers the number 0, and one never set answers nil.
  return s && (s->*Field) ? nf_number(env, *(s->*Field)) : 0;
}
template <std::optional<double> NfState::*Field>
void NSNumberFormatter_setNumberSetting(Environment& env, GuestAddr self, GuestAddr, GuestAddr number) {
  // Read before the state is looked up, because asking an app's number subclass for its value can
  // run app code. Nil clears the setting.
  std::optional<double> v = nf_double_or_nil(env, number);
  if (NfState* s = nf_changing(env, self)) s->*Field = v;
}
GuestAddr NSNumberFormatter_roundingIncrement(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // Never nil, unlike the optional settings above: with no increment set the answer is the number
  // 0.
  return nf_number(env, s ? s->rounding_increment : 0);
}
void NSNumberFormatter_setRoundingIncrement(Environment& env, GuestAddr self, GuestAddr, GuestAddr number) {
  double v = nf_double_or_nil(env, number).value_or(0);
  // 0 stands for no increment. Nil, a negative number, NaN and infinity are all stored as 0, while
  // 0.05 is kept as it is.
  if (NfState* s = nf_changing(env, self)) s->rounding_increment = std::isfinite(v) && v > 0 ? v : 0;
}
void NSNumberFormatter_setPaddingCharacter(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  std::string t = ns_string_to_utf8(env, text);
  // An empty text is replaced by one space, so this setter never leaves the padding slot without a
  // character. That is why padding does not use setSymbol, where nil clears the slot.
  if (t.empty()) t = " ";
  if (!ns_formatter_symbol_fits(t)) return;
  if (NfState* s = nf_changing(env, self)) s->symbols[size_t(NumberSymbol::Padding)] = std::move(t);
}

// The text attributes are kept for the app (retained) and answered back; the texts are plain.
template <size_t Slot>
GuestAddr NSNumberFormatter_textAttributes(Environment& env, GuestAddr self, GuestAddr) {
  const NfState* s = nf_state(env, self);
  // The handle is answered without a retain or autorelease; it is the formatter's own reference
  // that keeps the object alive.
  return s ? s->text_attributes[Slot] : 0;
}
template <size_t Slot>
void NSNumberFormatter_setTextAttributes(Environment& env, GuestAddr self, GuestAddr, GuestAddr attributes) {
  // Uses nf_state and not nf_changing: the attributes do not alter the text, so the kept formatter
  // stays valid.
  NfState* s = nf_state(env, self);
  if (!s) return;
  // Retained before the old object is released. When the app sets the object already held, the
  // reverse order could free it in between.
  if (attributes) objc_retain(env, attributes);
  // The slot holds the new object before the old one is released. That release can run app code,
  // which then sees a finished change, and the state pointer is not used afterwards.
  GuestAddr old = std::exchange(s->text_attributes[Slot], attributes);
  if (old) objc_release(env, old);
}

GuestAddr NSNumberFormatter_locale(Environment& env, GuestAddr, GuestAddr) {
  // The receiver is not consulted: the answer is whatever NSLocale gives at the time of the call.
  // setLocale: is bound to a stub in the table below, so it has no effect on this.
  return objc_send_class_message(env, "NSLocale", "currentLocale", {}).first;
}

GuestAddr NSNumberFormatter_stringFromNumber(Environment& env, GuestAddr self, GuestAddr, GuestAddr number) {
  // The number is read first and the state looked up after it, because reading an app's subclass
  // can send messages.
  std::optional<NumberValue> n = ns_number_value_of(env, number);
  double v = n ? ns_number_to_double(*n) : 0.0;
  const NfState* s = nf_state(env, self);
  // Without state the text is the plain form with up to 15 significant digits, with no grouping or
  // symbols.
  if (!s) return nf_string(env, ns_number_format_double(v, 15));
  // The test is on the argument itself, so only nil gets the nil symbol. Nil with an empty symbol,
  // and an object that holds no number, go on to be written as 0.
  if (!number && !s->symbol(NumberSymbol::Nil).empty()) return nf_string(env, s->symbol(NumberSymbol::Nil));
  return nf_string(env, ns_number_formatter_text(*s, v));
}
// The number of a text, an NSDecimalNumber when the formatter generates them.
GuestAddr nf_number_from_string(Environment& env, GuestAddr self, GuestAddr string) {
  std::string text = ns_string_to_utf8(env, string);
  const NfState* s = nf_state(env, self);
  // With state the text is read under the formatter's settings; without it the general parser is
  // used.
  std::optional<NumberValue> v = s ? ns_number_formatter_read(*s, text) : ns_number_formatter_parse(text);
  if (!v) return 0;
  if (s && s->generates_decimal_numbers) {
    // The value travels as decimal text, so the decimal number takes the digits and not the binary
    // fraction: a double of 0.1 is sent as "0.1".
    GuestAddr digits = nf_string(env, ns_number_text(*v));
    const uint32_t args[] = {digits};
    return objc_send_class_message(env, "NSDecimalNumber", "decimalNumberWithString:", args).first;
  }
  // Reached by ordinary formatters and by a receiver without state. The number keeps the kind the
  // reader chose.
  return ns_number_new_autoreleased(env, *v);
}
GuestAddr NSNumberFormatter_numberFromString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  // Shares its reading with getObjectValue:forString:range:error:, so both accept the same texts.
  // Failure is reported here as nil alone.
  return nf_number_from_string(env, self, string);
}
// The whole of the range is read (the range is left as it is when the text reads); a text that
// does not read answers NO with the invalid-value error.
bool NSNumberFormatter_getObjectValueForStringRangeError(Environment& env, GuestAddr self, GuestAddr, GuestAddr out,
                                                         GuestAddr string, GuestAddr range, GuestAddr error_out) {
  // Stays the whole string when no range is given.
  GuestAddr part = string;
  if (string && range) {
    GuestMemory& mem = env_memory(env);
    // An NSRange in guest memory is two 32-bit words, the location and then the length.
    uint32_t location = mem.read_u32(range), length = mem.read_u32(range + 4);
    uint32_t total = uint32_t(objc_send_named(env, string, "length"));
    // The length is compared with what remains after the location, since location + length could
    // wrap in 32 bits. For a text of 5, location 3 with length 4 fails (4 > 2) and the whole text
    // is read; location 5 with length 0 passes as an empty part.
    if (location > total || length > total - location) {
      location = 0;
      length = total;
    }
    part = objc_send_named(env, string, "substringWithRange:", {location, length});
  }
  // A nil string is not read at all and ends in the error below.
  GuestAddr r = string ? nf_number_from_string(env, self, part) : 0;
  GuestMemory& mem = env_memory(env);
  if (r) {
    // The out pointer is optional; a caller that passes none still learns from YES that the text
    // reads.
    if (out) mem.write_u32(out, r);
    return true;
  }
  // On failure the out value is left unwritten, and the error object is made only when the caller
  // gave a place for it.
  if (error_out) mem.write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 2048, "The value is invalid."));
  return false;
}

// The texts of the class method: a formatter of the style, used once.
GuestAddr NSNumberFormatter_class_localizedStringFromNumber(Environment& env, GuestAddr, GuestAddr, GuestAddr number,
                                                            uint32_t style) {
  std::optional<NumberValue> n = ns_number_value_of(env, number);
  // This state lives on the stack and never belongs to an object, so there is nothing to release.
  // It skips what init takes from the environment: the default behaviour and the shortcuts.
  NfState s;
  ns_number_formatter_apply_style(s, style);
  // Nil is written as 0 in the chosen style; the nil-symbol step of stringFromNumber: has no part
  // here.
  return nf_string(env, ns_number_formatter_text(s, n ? ns_number_to_double(*n) : 0.0));
}
uint32_t NSNumberFormatter_class_defaultFormatterBehavior(Environment& env, GuestAddr, GuestAddr) {
  // Answers the value that init copies into the next formatter made in this environment.
  return env_state<NumberFormatterDefaults>(env).behavior;
}
void NSNumberFormatter_class_setDefaultFormatterBehavior(Environment& env, GuestAddr, GuestAddr, uint32_t behavior) {
  // NSNumberFormatterBehaviorDefault (0) stands for the device's one behaviour.
  env_state<NumberFormatterDefaults>(env).behavior = behavior ? behavior : kNumberFormatterBehavior10_4;
}
void NSNumberFormatter_setFormatterBehavior(Environment& env, GuestAddr self, GuestAddr, uint32_t behavior) {
  // 0 is mapped as in the class setter, so the getter answers the 10.4 value after a call with 0.
  if (NfState* s = nf_changing(env, self)) s->formatter_behavior = behavior ? behavior : kNumberFormatterBehavior10_4;
}

// The leaf rule depends on the order inside the setters: nf_changing already alters the state, so
// it must follow the reading of the argument. Instance methods that release held objects or send
// messages of their own, such as dealloc, the text attribute setters and locale, are listed
// without this mark.
constexpr auto kLeaf = HostCallKind::leaf;
using NS = NumberSymbol;

// None of these carries the leaf mark, so they run with the default call kind of HostMethod.
constexpr HostMethod kNumberFormatterClassMethods[] = {
    {"localizedStringFromNumber:numberStyle:", host_fn<&NSNumberFormatter_class_localizedStringFromNumber>},
    {"defaultFormatterBehavior", host_fn<&NSNumberFormatter_class_defaultFormatterBehavior>},
    {"setDefaultFormatterBehavior:", host_fn<&NSNumberFormatter_class_setDefaultFormatterBehavior>},
};

// The instance methods are leaves where what they read from the app's own subclasses (a
// string's text, a number's value) comes before anything they change.
constexpr HostMethod kNumberFormatterMethods[] = {
    {"init", host_fn<&NSNumberFormatter_init>, kLeaf},
    {"dealloc", host_fn<&NSNumberFormatter_dealloc>},
    {"copyWithZone:", host_fn<&NSNumberFormatter_copyWithZone>},
    {"numberStyle", host_fn<&NSNumberFormatter_numberStyle>, kLeaf},
    {"setNumberStyle:", host_fn<&NSNumberFormatter_setNumberStyle>, kLeaf},
    {"minimumFractionDigits", host_fn<&NSNumberFormatter_get<&NfState::minimum_fraction_digits>>, kLeaf},
    {"setMinimumFractionDigits:",
     host_fn<&NSNumberFormatter_setBound<&NfState::minimum_fraction_digits, &NfState::maximum_fraction_digits, true>>,
     kLeaf},
    {"maximumFractionDigits", host_fn<&NSNumberFormatter_get<&NfState::maximum_fraction_digits>>, kLeaf},
    {"setMaximumFractionDigits:",
     host_fn<&NSNumberFormatter_setBound<&NfState::maximum_fraction_digits, &NfState::minimum_fraction_digits, false>>,
     kLeaf},
    {"minimumIntegerDigits", host_fn<&NSNumberFormatter_get<&NfState::minimum_integer_digits>>, kLeaf},
    {"setMinimumIntegerDigits:",
     host_fn<&NSNumberFormatter_setBound<&NfState::minimum_integer_digits, &NfState::maximum_integer_digits, true>>,
     kLeaf},
    {"maximumIntegerDigits", host_fn<&NSNumberFormatter_get<&NfState::maximum_integer_digits>>, kLeaf},
    {"setMaximumIntegerDigits:",
     host_fn<&NSNumberFormatter_setBound<&NfState::maximum_integer_digits, &NfState::minimum_integer_digits, false>>,
     kLeaf},
    {"minimumSignificantDigits", host_fn<&NSNumberFormatter_get<&NfState::minimum_significant_digits>>, kLeaf},
    {"setMinimumSignificantDigits:",
     host_fn<&NSNumberFormatter_setBound<&NfState::minimum_significant_digits, &NfState::maximum_significant_digits,
                                         true>>,
     kLeaf},
    {"maximumSignificantDigits", host_fn<&NSNumberFormatter_get<&NfState::maximum_significant_digits>>, kLeaf},
    {"setMaximumSignificantDigits:",
     host_fn<&NSNumberFormatter_setBound<&NfState::maximum_significant_digits, &NfState::minimum_significant_digits,
                                         false>>,
     kLeaf},
    {"usesSignificantDigits", host_fn<&NSNumberFormatter_get<&NfState::uses_significant_digits>>, kLeaf},
    {"setUsesSignificantDigits:", host_fn<&NSNumberFormatter_setBool<&NfState::uses_significant_digits>>, kLeaf},
    {"usesGroupingSeparator", host_fn<&NSNumberFormatter_get<&NfState::uses_grouping_separator>>, kLeaf},
    {"setUsesGroupingSeparator:", host_fn<&NSNumberFormatter_setBool<&NfState::uses_grouping_separator>>, kLeaf},
    {"groupingSize", host_fn<&NSNumberFormatter_get<&NfState::grouping_size>>, kLeaf},
    {"setGroupingSize:", host_fn<&NSNumberFormatter_setInt<&NfState::grouping_size>>, kLeaf},
    {"secondaryGroupingSize", host_fn<&NSNumberFormatter_get<&NfState::secondary_grouping_size>>, kLeaf},
    {"setSecondaryGroupingSize:", host_fn<&NSNumberFormatter_setInt<&NfState::secondary_grouping_size>>, kLeaf},
    {"roundingMode", host_fn<&NSNumberFormatter_get<&NfState::rounding_mode>>, kLeaf},
    {"setRoundingMode:", host_fn<&NSNumberFormatter_setUInt<&NfState::rounding_mode>>, kLeaf},
    {"roundingIncrement", host_fn<&NSNumberFormatter_roundingIncrement>, kLeaf},
    {"setRoundingIncrement:", host_fn<&NSNumberFormatter_setRoundingIncrement>, kLeaf},
    {"formatWidth", host_fn<&NSNumberFormatter_get<&NfState::format_width>>, kLeaf},
    {"setFormatWidth:", host_fn<&NSNumberFormatter_setUInt<&NfState::format_width>>, kLeaf},
    {"paddingPosition", host_fn<&NSNumberFormatter_get<&NfState::padding_position>>, kLeaf},
    {"setPaddingPosition:", host_fn<&NSNumberFormatter_setUInt<&NfState::padding_position>>, kLeaf},
    {"paddingCharacter", host_fn<&NSNumberFormatter_symbol<NS::Padding>>, kLeaf},
    {"setPaddingCharacter:", host_fn<&NSNumberFormatter_setPaddingCharacter>, kLeaf},
    {"alwaysShowsDecimalSeparator", host_fn<&NSNumberFormatter_get<&NfState::always_shows_decimal_separator>>, kLeaf},
    {"setAlwaysShowsDecimalSeparator:",
     host_fn<&NSNumberFormatter_setBool<&NfState::always_shows_decimal_separator>>, kLeaf},
    {"allowsFloats", host_fn<&NSNumberFormatter_get<&NfState::allows_floats>>, kLeaf},
    {"setAllowsFloats:", host_fn<&NSNumberFormatter_setBool<&NfState::allows_floats>>, kLeaf},
    {"isLenient", host_fn<&NSNumberFormatter_get<&NfState::lenient>>, kLeaf},
    {"setLenient:", host_fn<&NSNumberFormatter_setBool<&NfState::lenient>>, kLeaf},
    {"generatesDecimalNumbers", host_fn<&NSNumberFormatter_get<&NfState::generates_decimal_numbers>>, kLeaf},
    {"setGeneratesDecimalNumbers:", host_fn<&NSNumberFormatter_setBool<&NfState::generates_decimal_numbers>>, kLeaf},
    {"isPartialStringValidationEnabled", host_fn<&NSNumberFormatter_get<&NfState::partial_string_validation>>,
     kLeaf},
    {"setPartialStringValidationEnabled:",
     host_fn<&NSNumberFormatter_setBool<&NfState::partial_string_validation>>, kLeaf},
    {"formatterBehavior", host_fn<&NSNumberFormatter_get<&NfState::formatter_behavior>>, kLeaf},
    {"setFormatterBehavior:", host_fn<&NSNumberFormatter_setFormatterBehavior>, kLeaf},
    {"currencyCode", host_fn<&NSNumberFormatter_currencyCode>, kLeaf},
    {"setCurrencyCode:", host_fn<&NSNumberFormatter_setCurrencyCode>, kLeaf},
    {"currencySymbol", host_fn<&NSNumberFormatter_currencySymbol>, kLeaf},
    {"setCurrencySymbol:", host_fn<&NSNumberFormatter_setCurrencySymbol>, kLeaf},
    {"internationalCurrencySymbol", host_fn<&NSNumberFormatter_symbol<NS::InternationalCurrency>>, kLeaf},
    {"setInternationalCurrencySymbol:", host_fn<&NSNumberFormatter_setSymbol<NS::InternationalCurrency>>, kLeaf},
    {"decimalSeparator", host_fn<&NSNumberFormatter_symbol<NS::Decimal>>, kLeaf},
    {"setDecimalSeparator:", host_fn<&NSNumberFormatter_setSymbol<NS::Decimal>>, kLeaf},
    {"groupingSeparator", host_fn<&NSNumberFormatter_symbol<NS::Grouping>>, kLeaf},
    {"setGroupingSeparator:", host_fn<&NSNumberFormatter_setSymbol<NS::Grouping>>, kLeaf},
    {"currencyDecimalSeparator", host_fn<&NSNumberFormatter_symbol<NS::CurrencyDecimal>>, kLeaf},
    {"setCurrencyDecimalSeparator:", host_fn<&NSNumberFormatter_setSymbol<NS::CurrencyDecimal>>, kLeaf},
    {"currencyGroupingSeparator", host_fn<&NSNumberFormatter_symbol<NS::CurrencyGrouping>>, kLeaf},
    {"setCurrencyGroupingSeparator:", host_fn<&NSNumberFormatter_setSymbol<NS::CurrencyGrouping>>, kLeaf},
    {"minusSign", host_fn<&NSNumberFormatter_symbol<NS::Minus>>, kLeaf},
    {"setMinusSign:", host_fn<&NSNumberFormatter_setSymbol<NS::Minus>>, kLeaf},
    {"plusSign", host_fn<&NSNumberFormatter_symbol<NS::Plus>>, kLeaf},
    {"setPlusSign:", host_fn<&NSNumberFormatter_setSymbol<NS::Plus>>, kLeaf},
    {"percentSymbol", host_fn<&NSNumberFormatter_symbol<NS::Percent>>, kLeaf},
    {"setPercentSymbol:", host_fn<&NSNumberFormatter_setSymbol<NS::Percent>>, kLeaf},
    {"perMillSymbol", host_fn<&NSNumberFormatter_symbol<NS::PerMill>>, kLeaf},
    {"setPerMillSymbol:", host_fn<&NSNumberFormatter_setSymbol<NS::PerMill>>, kLeaf},
    {"exponentSymbol", host_fn<&NSNumberFormatter_symbol<NS::Exponent>>, kLeaf},
    {"setExponentSymbol:", host_fn<&NSNumberFormatter_setSymbol<NS::Exponent>>, kLeaf},
    {"notANumberSymbol", host_fn<&NSNumberFormatter_symbol<NS::NotANumber>>, kLeaf},
    {"setNotANumberSymbol:", host_fn<&NSNumberFormatter_setSymbol<NS::NotANumber>>, kLeaf},
    {"positiveInfinitySymbol", host_fn<&NSNumberFormatter_symbol<NS::PositiveInfinity>>, kLeaf},
    {"setPositiveInfinitySymbol:", host_fn<&NSNumberFormatter_setSymbol<NS::PositiveInfinity>>, kLeaf},
    {"negativeInfinitySymbol", host_fn<&NSNumberFormatter_symbol<NS::NegativeInfinity>>, kLeaf},
    {"setNegativeInfinitySymbol:", host_fn<&NSNumberFormatter_setSymbol<NS::NegativeInfinity>>, kLeaf},
    {"nilSymbol", host_fn<&NSNumberFormatter_symbol<NS::Nil>>, kLeaf},
    {"setNilSymbol:", host_fn<&NSNumberFormatter_setSymbol<NS::Nil>>, kLeaf},
    {"zeroSymbol", host_fn<&NSNumberFormatter_zeroSymbol>, kLeaf},
    {"setZeroSymbol:", host_fn<&NSNumberFormatter_setZeroSymbol>, kLeaf},
    {"positivePrefix", host_fn<&NSNumberFormatter_affix<false, false>>, kLeaf},
    {"setPositivePrefix:", host_fn<&NSNumberFormatter_setAffix<&NfState::positive_prefix>>, kLeaf},
    {"positiveSuffix", host_fn<&NSNumberFormatter_affix<false, true>>, kLeaf},
    {"setPositiveSuffix:", host_fn<&NSNumberFormatter_setAffix<&NfState::positive_suffix>>, kLeaf},
    {"negativePrefix", host_fn<&NSNumberFormatter_affix<true, false>>, kLeaf},
    {"setNegativePrefix:", host_fn<&NSNumberFormatter_setAffix<&NfState::negative_prefix>>, kLeaf},
    {"negativeSuffix", host_fn<&NSNumberFormatter_affix<true, true>>, kLeaf},
    {"setNegativeSuffix:", host_fn<&NSNumberFormatter_setAffix<&NfState::negative_suffix>>, kLeaf},
    {"positiveFormat", host_fn<&NSNumberFormatter_format<false>>, kLeaf},
    {"setPositiveFormat:", host_fn<&NSNumberFormatter_setPositiveFormat>, kLeaf},
    {"negativeFormat", host_fn<&NSNumberFormatter_format<true>>, kLeaf},
    {"setNegativeFormat:", host_fn<&NSNumberFormatter_setNegativeFormat>, kLeaf},
    {"multiplier", host_fn<&NSNumberFormatter_numberSetting<&NfState::multiplier>>, kLeaf},
    {"setMultiplier:", host_fn<&NSNumberFormatter_setNumberSetting<&NfState::multiplier>>, kLeaf},
    {"minimum", host_fn<&NSNumberFormatter_numberSetting<&NfState::minimum>>, kLeaf},
    {"setMinimum:", host_fn<&NSNumberFormatter_setNumberSetting<&NfState::minimum>>, kLeaf},
    {"maximum", host_fn<&NSNumberFormatter_numberSetting<&NfState::maximum>>, kLeaf},
    {"setMaximum:", host_fn<&NSNumberFormatter_setNumberSetting<&NfState::maximum>>, kLeaf},
    {"textAttributesForPositiveValues", host_fn<&NSNumberFormatter_textAttributes<0>>, kLeaf},
    {"setTextAttributesForPositiveValues:", host_fn<&NSNumberFormatter_setTextAttributes<0>>},
    {"textAttributesForNegativeValues", host_fn<&NSNumberFormatter_textAttributes<1>>, kLeaf},
    {"setTextAttributesForNegativeValues:", host_fn<&NSNumberFormatter_setTextAttributes<1>>},
    {"textAttributesForZero", host_fn<&NSNumberFormatter_textAttributes<2>>, kLeaf},
    {"setTextAttributesForZero:", host_fn<&NSNumberFormatter_setTextAttributes<2>>},
    {"textAttributesForNil", host_fn<&NSNumberFormatter_textAttributes<3>>, kLeaf},
    {"setTextAttributesForNil:", host_fn<&NSNumberFormatter_setTextAttributes<3>>},
    {"textAttributesForNotANumber", host_fn<&NSNumberFormatter_textAttributes<4>>, kLeaf},
    {"setTextAttributesForNotANumber:", host_fn<&NSNumberFormatter_setTextAttributes<4>>},
    {"textAttributesForPositiveInfinity", host_fn<&NSNumberFormatter_textAttributes<5>>, kLeaf},
    {"setTextAttributesForPositiveInfinity:", host_fn<&NSNumberFormatter_setTextAttributes<5>>},
    {"textAttributesForNegativeInfinity", host_fn<&NSNumberFormatter_textAttributes<6>>, kLeaf},
    {"setTextAttributesForNegativeInfinity:", host_fn<&NSNumberFormatter_setTextAttributes<6>>},
    {"locale", host_fn<&NSNumberFormatter_locale>},
    {"setLocale:", &host_stub_return_void, kLeaf},
    {"stringFromNumber:", host_fn<&NSNumberFormatter_stringFromNumber>, kLeaf},
    {"numberFromString:", host_fn<&NSNumberFormatter_numberFromString>},
    {"getObjectValue:forString:range:error:", host_fn<&NSNumberFormatter_getObjectValueForStringRangeError>},
};

// The class methods come before the instance methods. The last field names the superclass, which
// supplies what the tables do not list.
constexpr HostClassDescriptor kNumberFormatterClasses[] = {
    {"NSNumberFormatter", kNumberFormatterClassMethods, kNumberFormatterMethods, "NSFormatter"},
};

}  // namespace

// The span points at a constant array with static lifetime, so the caller may keep it.
std::span<const HostClassDescriptor> foundation_number_formatter_classes() { return kNumberFormatterClasses; }

}  // namespace vh
