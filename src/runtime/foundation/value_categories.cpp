// Methods that Foundation's value classes gain as host categories: the locale-free descriptions
// and initWithLong: of numbers, the decimal numbers from a string with a locale and notANumber,
// dates from an interval since another date, time-zone equality, locales by identifier and the
// parsing entry points of NSFormatter (answered by the date and number formatters' own methods).
#include "runtime/foundation/value_categories.h"

#include <bit>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// ---- NSNumber and NSDecimalNumber ----

GuestAddr Object_descriptionWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // The unnamed parameters are the selector and the locale. Both the NSNumber and the NSDate table
  // use this function, and since it sends description as a message, the receiver's own class
  // decides the text.
  return objc_send_named(env, self, "description");
}
GuestAddr NSNumber_initWithLong(Environment& env, GuestAddr self, GuestAddr, uint32_t value) {
  // On the 32-bit guest long and int are the same single word, so the value passes on unchanged:
  // 0xFFFFFFFF is -1 in both. The answer is what initWithInt: returns, not self.
  return objc_send_named(env, self, "initWithInt:", {value});
}
GuestAddr NSDecimalNumber_class_decimalNumberWithString_locale(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr string, GuestAddr) {
  // The locale is dropped, so it has no say in how the string is read. The message goes to self,
  // the class that was asked, so a subclass with its own decimalNumberWithString: is respected.
  return objc_send_named(env, self, "decimalNumberWithString:", {string});
}
GuestAddr NSDecimalNumber_class_notANumber(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  // No initializer runs on this path, so the number's value has to be attached by hand. The bit
  // pattern has all exponent bits and the top fraction bit set, a quiet NaN, which compares
  // unequal even to itself.
  objc_host_object_insert_nsnumber(objc_runtime(env), obj,
                                   NumberValue::of_double(std::bit_cast<double>(uint64_t(0x7ff8000000000000))));
  return objc_autorelease(env, obj);
}

// ---- NSDate, NSTimeZone and NSLocale ----

GuestAddr NSDate_class_dateWithTimeIntervalSinceDate(Environment& env, GuestAddr, GuestAddr, double interval,
                                                     GuestAddr date) {
  // With a date at 100 seconds and an interval of -30, the new date lies at 70 seconds from the
  // reference date.
  return objc_autorelease(env, ns_date_new(env, interval + ns_date_reference_seconds(env, date)));
}
GuestAddr NSDate_initWithTimeIntervalSinceDate(Environment& env, GuestAddr self, GuestAddr, double interval,
                                               GuestAddr date) {
  // The same sum as in the class method, but stored as the state of the object already allocated
  // instead of in a new one.
  double seconds = interval + ns_date_reference_seconds(env, date);
  objc_host_object_insert<NsDateState>(objc_runtime(env), self, NsDateState{seconds});
  return self;
}
bool NSTimeZone_isEqualToTimeZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Nil is unequal to every time zone and is answered before any message is sent to it.
  if (!other) return false;
  // Only the names are compared, as UTF-8 text: two objects with one name are equal, while two
  // names for the same offset from GMT are not.
  return ns_string_to_utf8(env, objc_send_named(env, self, "name")) == ns_string_to_utf8(env, objc_send_named(env, other, "name"));
}
GuestAddr NSLocale_class_localeWithLocaleIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  // The second message goes to what alloc returned, and only the initializer's result is used
  // afterwards, since an initializer may answer another object or nil.
  GuestAddr locale = objc_send_named(env, objc_send_named(env, self, "alloc"), "initWithLocaleIdentifier:", {identifier});
  return locale ? objc_send_named(env, locale, "autorelease") : 0;
}

// ---- NSFormatter ----

GuestAddr formatter_object_for_string(Environment& env, GuestAddr formatter, GuestAddr string) {
  // A nil string counts as text that does not parse, whatever the formatter's class: both callers
  // then report the error and answer NO.
  if (!string) return 0;
  if (objc_is_kind_of_class_named(env, formatter, "NSDateFormatter")) return objc_send_named(env, formatter, "dateFromString:", {string});
  if (objc_is_kind_of_class_named(env, formatter, "NSNumberFormatter"))
    return objc_send_named(env, formatter, "numberFromString:", {string});
  // The first word of a guest object is its class pointer; it is read here only to name the class
  // in the message.
  GuestAddr isa = env_cpu(env).memory().read_u32(formatter);
  env_guest_crash(env, "-[" + std::string(objc_class_name(objc_runtime(env), isa)) +
                           " getObjectValue:forString:...] is not implemented for this formatter class yet");
}
bool NSFormatter_getObjectValueErrorDescription(Environment& env, GuestAddr self, GuestAddr, GuestAddr out,
                                                GuestAddr string, GuestAddr error_out) {
  GuestAddr r = formatter_object_for_string(env, self, string);
  GuestMemory& mem = env_cpu(env).memory();
  if (r) {
    // The guest may pass null for either result pointer. Success depends on the parsed object
    // alone, so a call without out still tells whether the text is valid.
    if (out) mem.write_u32(out, r);
    return true;
  }
  // This older form of the method reports its error as a plain string; the range form below writes
  // an error object instead. In both, out keeps its former content on failure.
  if (error_out) mem.write_u32(error_out, ns_string_new_autoreleased_of_class(env, objc_class_by_name(env, "NSString"), "Invalid value"));
  return false;
}
bool NSFormatter_getObjectValueRangeError(Environment& env, GuestAddr self, GuestAddr, GuestAddr out, GuestAddr string,
                                          GuestAddr, GuestAddr error_out) {
  GuestAddr r = formatter_object_for_string(env, self, string);
  GuestMemory& mem = env_cpu(env).memory();
  if (r) {
    if (out) mem.write_u32(out, r);
    return true;
  }
  if (error_out) mem.write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 2048, "The value is invalid."));
  return false;
}

constexpr HostMethod kNumberMethods[] = {
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
    {"initWithLong:", host_fn<&NSNumber_initWithLong>},
};
constexpr HostMethod kDecimalClassMethods[] = {
    {"decimalNumberWithString:locale:", host_fn<&NSDecimalNumber_class_decimalNumberWithString_locale>},
    {"notANumber", host_fn<&NSDecimalNumber_class_notANumber>},
};
constexpr HostMethod kDateClassMethods[] = {
    {"dateWithTimeInterval:sinceDate:", host_fn<&NSDate_class_dateWithTimeIntervalSinceDate>},
};
constexpr HostMethod kDateMethods[] = {
    {"initWithTimeInterval:sinceDate:", host_fn<&NSDate_initWithTimeIntervalSinceDate>},
    {"descriptionWithLocale:", host_fn<&Object_descriptionWithLocale>},
};
constexpr HostMethod kTimeZoneMethods[] = {
    {"isEqualToTimeZone:", host_fn<&NSTimeZone_isEqualToTimeZone>},
};
constexpr HostMethod kLocaleClassMethods[] = {
    {"localeWithLocaleIdentifier:", host_fn<&NSLocale_class_localeWithLocaleIdentifier>},
};
constexpr HostMethod kFormatterMethods[] = {
    {"getObjectValue:forString:errorDescription:", host_fn<&NSFormatter_getObjectValueErrorDescription>},
    {"getObjectValue:forString:range:error:", host_fn<&NSFormatter_getObjectValueRangeError>},
};
// Each row gives the class name, its class methods and its instance methods, in that order; an
// empty pair of braces fills the side without any. A table in the wrong column would put its
// methods on the wrong side of the class.
constexpr HostCategoryDescriptor kValueCategories[] = {
    {"NSNumber", {}, kNumberMethods},
    {"NSDecimalNumber", kDecimalClassMethods, {}},
    {"NSDate", kDateClassMethods, kDateMethods},
    {"NSTimeZone", {}, kTimeZoneMethods},
    {"NSLocale", kLocaleClassMethods, {}},
    {"NSFormatter", {}, kFormatterMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> foundation_value_categories() { return kValueCategories; }

}  // namespace vh
