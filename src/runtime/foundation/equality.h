// The rules every Foundation collection shares: when two members are equal, which hash a member
// has, how a member is written into a description, and the small pieces of machinery that all
// collections use (the hash index, block enumeration with a stop cell). A collection that holds
// itself, or a chain too deep, stops on the host's one nesting bound (kMaxNestedGuestCalls), since
// each member's description and comparison is a send.
//
// Strings and numbers are compared and hashed on the host without a message; every other object
// is asked through its own isEqual:, hash and description.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// isEqual: with host fast paths, a in the role of the receiver.
bool ns_object_is_equal(Environment& env, GuestAddr a, GuestAddr b);
// The 32-bit hash that goes with ns_object_is_equal; nil gives 0.
uint32_t ns_object_hash(Environment& env, GuestAddr obj);
// Whether the object's hash can never change: strings (host text or literals) and numbers.
bool ns_object_hash_is_fixed(Environment& env, GuestAddr obj);
// The text of one member in a collection description: "(null)" for nil, else its description.
std::string ns_object_description_text(Environment& env, GuestAddr obj);
// The same as a collection's description shows a member: a string is quoted as a key is.
std::string ns_object_member_description_text(Environment& env, GuestAddr obj);
// One collection description in progress, around the building of its text.
class NsDescribing {
 public:
  explicit NsDescribing(Environment& env);
  ~NsDescribing();
  NsDescribing(const NsDescribing&) = delete;
  NsDescribing& operator=(const NsDescribing&) = delete;

 private:
  Environment& env_;
};
// Appends the pieces to the text of a description in progress. The members' descriptions, each
// a string of its own, all live until the pool is drained: a graph whose shared members are
// described again at each of their places stops the app once the texts built since the outermost
// description began could no longer fit the guest's memory ("... is too large").
void ns_description_append(Environment& env, std::string& out, std::initializer_list<std::string_view> pieces);
// A dictionary key as a description shows it: bare when it is only ASCII letters, digits, "."
// and "_", else between double quotes with backslashes and quotes escaped.
std::string ns_description_quote(std::string_view text);

// What the host spends on each member of a hashed collection (a set's, a dictionary's): its place
// in the member lists and the hash index, with the host state of the member itself (a number's or
// a string's). Measured with distinct numbers, the process grows by about 280 bytes a member at
// its peak, while the index grows; the members' count times this is what ns_check_hashed_size
// holds against the guest's memory.
inline constexpr uint64_t kHashedMemberHostBytes = 256;
// Stops the app with "<owner>: a collection of N bytes is too large" when a hashed collection of
// `members` members could never fit the guest's memory.
void ns_check_hashed_size(Environment& env, uint64_t members, std::string_view owner);

// Positions of a collection's members by their hash: for each hash, the positions that have it
// in ascending order. Each member's hash is taken once, as it enters. An open-addressed table
// of hashes, each with the first and last position of its chain; the chains run through a
// vector parallel to the members.
class NsHashIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  size_t size() const { return hashes_.size(); }
  uint32_t hash_at(uint32_t pos) const { return hashes_[pos]; }
  // The first position with this hash, and the one after pos with the same hash; kNone at the end.
  uint32_t first(uint32_t hash) const;
  uint32_t next(uint32_t pos) const { return next_[pos]; }
  // The positions with this hash, ascending.
  std::vector<uint32_t> positions(uint32_t hash) const;
  // A member at the next position.
  void append(uint32_t hash);
  // A member at pos; later positions move up by one (linear, as erase is).
  void insert(uint32_t pos, uint32_t hash);
  // Removes position pos; later positions move down by one.
  void erase(uint32_t pos);
  // Files the member at pos under a new hash.
  void rehash(uint32_t pos, uint32_t hash);
  // Files every member under a new hash at once (one per position).
  void refile(std::vector<uint32_t> hashes);
  void clear();

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t first = kNone;  // kNone: an empty slot
    uint32_t last = kNone;
  };
  Slot* find_slot(uint32_t hash);
  const Slot* find_slot(uint32_t hash) const;
  Slot& slot_for_insert(uint32_t hash);
  void rebuild();

  std::vector<uint32_t> hashes_;
  std::vector<uint32_t> next_;
  std::vector<Slot> slots_;  // a power of two in size, at most half used
  size_t used_ = 0;
};

// The first position under hash whose member equal(state, pos) accepts. get() finds the
// collection's state (nullptr: gone) and is asked again after every comparison, which may run
// guest code; a collection that changed meanwhile answers not found.
template <class GetState, class Equal>
std::optional<uint32_t> ns_hash_index_find(uint32_t hash, GetState get, Equal equal) {
  auto* s = get();
  if (!s) return std::nullopt;
  uint32_t stamp = s->mutations;
  for (uint32_t pos = s->index.first(hash); pos != NsHashIndex::kNone;) {
    uint32_t after = s->index.next(pos);
    bool same = equal(*s, pos);
    s = get();
    if (!s || s->mutations != stamp) return std::nullopt;
    if (same) return pos;
    pos = after;
  }
  return std::nullopt;
}

// A probe of a hashed collection for obj: obj's hash, and the position of the first member equal
// to it (the member is the receiver of the comparison) among those filed under that hash.
// state_of(env, self) finds the collection's state (nullptr: none), whose `members` the index
// positions name.
struct NsHashProbe {
  uint32_t hash = 0;
  std::optional<uint32_t> pos;
};
template <class StateOf>
NsHashProbe ns_hash_probe(Environment& env, GuestAddr self, GuestAddr obj, StateOf state_of) {
  NsHashProbe p;
  if (!state_of(env, self)) return p;
  p.hash = ns_object_hash(env, obj);
  p.pos = ns_hash_index_find(
      p.hash, [&] { return state_of(env, self); },
      [&](auto& s, uint32_t pos) { return ns_object_is_equal(env, s.members[pos], obj); });
  return p;
}

// The collections' block methods read the collection once into a host list, so a block that
// mutates the collection sees the elements as they were; everything runs serially, a concurrent
// request included.
//
// A nil block given to a block-taking method: the guest crash "<method> called with a nil
// block", before anything else happens.
void ns_check_block(Environment& env, GuestAddr block, std::string_view method);
// Calls the block's invoke function (the word at block + 12) with the block and the words; the
// answer is r0 and r1.
uint64_t ns_call_block(Environment& env, GuestAddr block, std::initializer_list<uint32_t> words);
// Calls the block's invoke function for i = 0 .. n-1 with (block, args(i).first,
// args(i).second, stop cell) and ends when the block sets the stop cell's first byte.
void ns_enumerate_with_block(Environment& env, GuestAddr block, std::string_view method, size_t n,
                             const std::function<std::pair<uint32_t, uint32_t>(size_t)>& args);
// The same with the words between the block and the stop cell given by args(i) (at most two);
// passed, when given, looks at each call's result and ends the walk at the first it accepts,
// whose position is the answer.
std::optional<uint64_t> ns_call_block_with_stop(Environment& env, GuestAddr block, std::string_view method, uint64_t n,
                                                const std::function<std::vector<uint32_t>(uint64_t)>& args,
                                                const std::function<bool(uint64_t)>& passed = {});
// Each object sent copy in order (+1 each); nil stays nil.
std::vector<GuestAddr> ns_copy_each(Environment& env, std::span<const GuestAddr> ids);
// Whether the object's class is the named class or a subclass (walking the class records).
bool ns_is_kind_of(Environment& env, GuestAddr obj, std::string_view class_name);

}  // namespace vh
