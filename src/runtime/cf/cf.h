// The CoreFoundation C interface, answered on the Foundation objects themselves: a CF reference
// is the guest address of an Objective-C object (an NSString, NSNumber, NSData, NSArray, ...), so
// the app may hand one object to CF functions and to messages alike. CF functions read objects
// through Foundation's accessors or send one message, and make them with Foundation's
// constructors; Create and Copy functions answer owned references, Get functions unretained ones.
// The CF-only kinds (raw arrays, bit vectors) are host classes of their own.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cf/parse_rules.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct NumberValue;

// ---- module tables ----
std::span<const HostFunctionEntry> cf_bridge_functions();
std::span<const DataSymbolEntry> cf_bridge_data_symbols();
std::span<const HostFunctionEntry> cf_string_functions();
std::span<const HostFunctionEntry> cf_encoding_functions();
std::span<const HostFunctionEntry> cf_number_functions();
// CFNumberFormatter (formatters.cpp), with its type id.
std::span<const HostFunctionEntry> cf_formatter_functions();
std::span<const DataSymbolEntry> cf_formatter_data_symbols();
inline constexpr uint32_t kCfNumberFormatterTypeId = 39;
// The type identifiers of the CF-only kinds and of the sets.
inline constexpr uint32_t kCfSetTypeId = 17;
inline constexpr uint32_t kCfBinaryHeapTypeId = 23;
inline constexpr uint32_t kCfCharacterSetTypeId = 25;
inline constexpr uint32_t kCfBagTypeId = 27;
inline constexpr uint32_t kCfTreeTypeId = 28;
inline constexpr uint32_t kCfAttributedStringTypeId = 62;
inline constexpr uint32_t kCfStringTokenizerTypeId = 64;
// CFTimeZone, CFCalendar and the Gregorian functions (time.cpp); CFLocale's identifiers, codes
// and directions (locale.cpp); the streams (streams.cpp); CFSocket, CFMachPort,
// CFMessagePort, CFFileDescriptor and the Darwin notify center (ports.cpp); CFURL's resource
// properties and bookmarks (url_resources.cpp).
std::span<const HostFunctionEntry> cf_time_functions();
std::span<const HostFunctionEntry> cf_locale_functions();
std::span<const HostFunctionEntry> cf_stream_functions();
std::span<const HostClassDescriptor> cf_stream_classes();
std::span<const HostFunctionEntry> cf_port_functions();
std::span<const HostClassDescriptor> cf_port_classes();
std::span<const HostFunctionEntry> cf_url_resource_functions();
inline constexpr uint32_t kCfCalendarTypeId = 37, kCfDateFormatterTypeId = 40, kCfTimeZoneTypeId = 41,
                          kCfReadStreamTypeId = 49, kCfWriteStreamTypeId = 50, kCfSocketTypeId = 51,
                          kCfMachPortTypeId = 52, kCfMessagePortTypeId = 53, kCfFileDescriptorTypeId = 54;
std::span<const HostFunctionEntry> cf_collection_functions();
std::span<const DataSymbolEntry> cf_constant_data_symbols();
std::span<const HostFunctionEntry> cf_raw_array_functions();
std::span<const HostFunctionEntry> cf_value_functions();
std::span<const DataSymbolEntry> cf_network_constant_data_symbols();
std::span<const HostClassDescriptor> cf_classes();
std::span<const HostFunctionEntry> cf_runloop_functions();
std::span<const HostClassDescriptor> cf_runloop_classes();
std::span<const HostFunctionEntry> cf_services_functions();
std::span<const HostClassDescriptor> cf_services_classes();
std::span<const HostFunctionEntry> cf_transform_host_functions();
std::span<const HostClassDescriptor> cf_transform_host_classes();
std::span<const HostFunctionEntry> cf_url_bundle_functions();
std::span<const HostFunctionEntry> cf_url_bundle_proxy_functions();
std::span<const HostFunctionEntry> cf_bundle_functions();
std::span<const HostFunctionEntry> cf_string_member_functions();
std::span<const HostFunctionEntry> cf_url_member_functions();
std::span<const HostFunctionEntry> cf_object_member_functions();
std::span<const HostFunctionEntry> cf_allocator_functions();
std::span<const DataSymbolEntry> cf_allocator_data_symbols();
std::span<const HostClassDescriptor> cf_allocator_classes();
// CFSet and CFBag (set_bag.cpp), CFBinaryHeap and CFTree (heap_tree.cpp), the standard callback
// structures (callbacks.cpp).
std::span<const HostFunctionEntry> cf_set_bag_functions();
std::span<const HostClassDescriptor> cf_set_bag_classes();
std::span<const HostFunctionEntry> cf_heap_tree_functions();
std::span<const HostClassDescriptor> cf_heap_tree_classes();
std::span<const DataSymbolEntry> cf_callback_data_symbols();
// CFCharacterSet (charset.cpp), CFAttributedString (attributed.cpp), CFPropertyList (plist.cpp),
// CFStringTokenizer and the other text functions (tokenizer.cpp).
std::span<const HostFunctionEntry> cf_charset_functions();
std::span<const HostFunctionEntry> cf_attributed_functions();
std::span<const HostFunctionEntry> cf_plist_functions();
std::span<const HostFunctionEntry> cf_tokenizer_functions();
std::span<const HostClassDescriptor> cf_tokenizer_classes();


// A run-loop source of a CF object other than the app's own sources: each pass of the main run
// loop asks `ready` of the owner while the source is listed and valid, and calls `perform` when
// it answers true. The source holds the owner; it is listed with CFRunLoopAddSource as any other.
struct CfHostSourceHooks {
  bool (*ready)(Environment& env, GuestAddr owner) = nullptr;
  void (*perform)(Environment& env, GuestAddr owner) = nullptr;
};
GuestAddr cf_run_loop_source_new_host(Environment& env, int32_t order, GuestAddr owner, CfHostSourceHooks hooks);
// What CFRunLoopSourceInvalidate does to the source's flag, for its owner's invalidation.
void cf_run_loop_source_invalidate(Environment& env, GuestAddr source);

// The main run loop's CoreFoundation step: performs the signalled valid sources once each (on a
// copy of the list), then delivers the scheduled HTTP read streams' pending events; true when a
// callback ran.
bool cf_run_loop_sources_fire(Environment& env);
// Hands the main run loop that step (its one setter), when a source or a read stream is scheduled.
void cf_run_loop_attach(Environment& env);

// ---- the bridge ----

// Whether the callback structures are the CF-type ones: the key argument is the recorded type
// or copy-string key callbacks, the value argument the recorded value callbacks. An unbuilt
// constant records 0, so NULL passes while the matching constant has not been built.
bool cf_is_type_dictionary_callbacks(Environment& env, GuestAddr key_callbacks, GuestAddr value_callbacks);
// The address kCFAllocatorNull points at, made and recorded on first use.
GuestAddr cf_null_allocator_address(Environment& env);
// The recorded kCFTypeArrayCallBacks block, made and recorded on first use.
GuestAddr cf_array_callbacks_address(Environment& env);
// Frees the address when it starts a live guest-heap block; leaves anything else alone.
void cf_free_if_heap_block(Environment& env, GuestAddr addr);
// The app's buffer given to a NoCopy function: unless the deallocator is kCFAllocatorNull's,
// it is freed (when it is a live heap block) together with obj, or at once when obj is 0.
void cf_take_app_buffer(Environment& env, GuestAddr obj, GuestAddr buffer, GuestAddr deallocator);

// The words of a raw array (a CFArray made with NULL callbacks), or nothing for any other object.
std::optional<std::vector<uint32_t>> cf_raw_array_words(Environment& env, GuestAddr array);
// A new raw array (+1) of the words, as CFArrayCreate with NULL callbacks makes.
GuestAddr cf_raw_array_new(Environment& env, std::vector<uint32_t> words);

// ---- constants ----

// The cell recorded under the name, or a new 4-byte cell holding value recorded under it.
GuestAddr cf_constant_cell(Environment& env, std::string_view name, uint32_t value);
// The permanent kCFBooleanTrue / kCFBooleanFalse object.
GuestAddr cf_boolean_object(Environment& env, bool flag);
// The cell of a permanent NSNumber holding the double, recorded under the name.
GuestAddr cf_number_constant(Environment& env, std::string_view name, double value);

// ---- strings and numbers ----

// The UTF-16 units [location, location + length) of the string's text; a negative location or
// length, or a range past the end, is fatal under the function's name.
std::u16string cf_string_units_in_range(Environment& env, GuestAddr str, int32_t location, int32_t length,
                                        std::string_view function);
// Returns when the encoding is one of the eleven CFStringEncodings the byte conversions serve;
// otherwise fatal: "<function> with CFStringEncoding 0x<hex> is not implemented".
void cf_check_encoding(Environment& env, uint32_t encoding, std::string_view function);
// A new string (+1) of the bytes decoded in the encoding (checked first), or 0 when they are not
// valid in it.
GuestAddr cf_string_from_encoded_bytes(Environment& env, std::span<const uint8_t> bytes, uint32_t encoding,
                                       bool external, std::string_view function);
// The NSStringEncoding of a CFStringEncoding (CFStringConvertEncodingToNSStringEncoding's answer).
uint32_t cf_ns_encoding_of(uint32_t encoding);
// Writes the value at the address as the CFNumberType; whether the conversion was exact.
bool cf_number_store_value(Environment& env, const NumberValue& value, uint32_t type, GuestAddr out);

}  // namespace vh
