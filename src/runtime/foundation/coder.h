// The keyed decoder shared by both archive encodings: NSCoder's decode methods, NSKeyedUnarchiver
// and UINibDecoder over a DecodedArchive (archive_read.h), and the initWithCoder: methods of the
// Foundation value classes.
//
// Nib loading reads a nib like this:
//
//   ArchiveReadResult r = nib_parse(bytes);  // archive_read.h
//   GuestAddr d = ns_coder_new_decoder(env, "UINibDecoder", std::move(std::get<DecodedArchive>(r)),
//                                      owner, std::move(externals));
//   std::optional<ArchiveValue> v = ns_coder_lookup_key(env, d, "UINibObjectsKey");
//   GuestAddr objects = v ? ns_coder_decode_object_value(env, d, *v) : 0;   // held by d
//   ...
//   objc_release(env, d);  // releases every object it decoded; keep what you retained
//
// Objects a decoder hands out are held by it; failures while decoding an object (a class that is
// not registered, a reference out of range, nesting deeper than kArchiveMaxNesting) stop the
// emulation.
#pragma once
#include <map>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "common/archive_read.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct CGRect;
struct CGSize;
struct CGPoint;
struct CGAffineTransform;

// The deepest chain of objects decoded (or encoded) inside one another.
inline constexpr size_t kArchiveMaxNesting = 4096;

// The host state of every NSKeyedUnarchiver and UINibDecoder.
struct KeyedDecoderState {
  struct Decoded {
    bool done = false;
    GuestAddr object = 0;
    bool in_progress = false;     // its initWithCoder: is running
    bool back_referenced = false; // a reference reached it while in progress
  };
  DecodedArchive archive;
  uint64_t top = 0;
  bool from_nib = false;
  std::vector<Decoded> decoded;  // one per archive object
  std::vector<uint64_t> stack;   // the objects being decoded; the last is the current one
  std::vector<std::pair<std::string, GuestAddr>> external;  // nib loading's external objects
  std::vector<GuestAddr> plain_objects;                     // made from plain values, held
  std::vector<GuestAddr> buffers;                           // decodeBytesForKey: blocks
  GuestAddr owner = 0;
  GuestAddr delegate = 0;  // not retained
  std::map<std::string, GuestAddr, std::less<>> classes;  // setClass:forClassName:, over the shared map
  // A nib decoder is lenient: an object none of whose class names is registered decodes as nil.
  // Each archived class that was not made as itself is reported once: (its name, the name of the
  // class used instead, or "" when its objects were left out), in the order first met.
  bool lenient = false;
  std::vector<std::pair<std::string, std::string>> substitutions;
};

// keyed_archive_parse of an NSData's bytes (nil reads as no bytes).
ArchiveReadResult ns_keyed_archive_parse_data(Environment& env, GuestAddr data);
// A new decoder object of the named class (count 1, owned by the caller) over the archive.
GuestAddr ns_coder_new_decoder(Environment& env, std::string_view class_name, DecodedArchive archive, GuestAddr owner,
                               std::vector<std::pair<std::string, GuestAddr>> external);
// The decoder's state; any object without one stops the emulation.
KeyedDecoderState& ns_coder_state(Environment& env, GuestAddr decoder);
// A copy of the first value under the key in the current object, or absent.
std::optional<ArchiveValue> ns_coder_lookup_key(Environment& env, GuestAddr decoder, std::string_view key);
// The guest object a value stands for (held by the decoder), or 0.
GuestAddr ns_coder_decode_object_value(Environment& env, GuestAddr decoder, const ArchiveValue& value);
// Makes `object` what references to the object being decoded now yield (for an initWithCoder:
// that frees its receiver and makes another object in its place), so that a reference back to
// it during its own decoding never hands out a freed object.
void ns_coder_replace_current_object(Environment& env, GuestAddr decoder, GuestAddr object);
// Notes that an archived class was made as another (or left out, with an empty `used`), once per
// archived name.
void ns_coder_note_substitution(Environment& env, GuestAddr decoder, std::string_view archived, std::string_view used);
// A new object (count 1, the caller's) for a value that is no object reference, or 0.
GuestAddr ns_archive_value_to_object(Environment& env, const ArchiveValue& value);
// The archive's root ("root" in "$top") autoreleased, or 0.
GuestAddr ns_keyed_unarchive_root(Environment& env, DecodedArchive archive);

// At least n numbers under the key (zeros appended), for the geometry decoders.
std::vector<float> ns_coder_decode_numbers(Environment& env, GuestAddr decoder, std::string_view key, size_t n);
CGRect ns_coder_decode_rect(Environment& env, GuestAddr decoder, std::string_view key);
CGSize ns_coder_decode_size(Environment& env, GuestAddr decoder, std::string_view key);
CGPoint ns_coder_decode_point(Environment& env, GuestAddr decoder, std::string_view key);
// The identity when the key is absent.
CGAffineTransform ns_coder_decode_affine_transform(Environment& env, GuestAddr decoder, std::string_view key);
// The current object's members as guest objects (0 for nil), in order.
std::vector<GuestAddr> ns_coder_decode_members(Environment& env, GuestAddr decoder);

// One value under one key, as a host class's encodeWithCoder: and initWithCoder: send it to the
// coder (any coder: the message goes through the coder's own method). Integers travel as 64 bits.
void ns_coder_put_object(Environment& env, GuestAddr coder, std::string_view key, GuestAddr object);
void ns_coder_put_integer(Environment& env, GuestAddr coder, std::string_view key, int64_t value);
void ns_coder_put_double(Environment& env, GuestAddr coder, std::string_view key, double value);
GuestAddr ns_coder_get_object(Environment& env, GuestAddr coder, std::string_view key);
int64_t ns_coder_get_integer(Environment& env, GuestAddr coder, std::string_view key);
double ns_coder_get_double(Environment& env, GuestAddr coder, std::string_view key);

std::span<const HostClassDescriptor> foundation_coder_classes();
// initWithCoder: of NSString, NSData, NSNumber, NSDate, NSArray, NSSet and NSDictionary.
std::span<const HostCategoryDescriptor> foundation_coder_categories();

}  // namespace vh
