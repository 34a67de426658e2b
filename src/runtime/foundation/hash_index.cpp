// The pure host pieces of the collection rules: key quoting and the hash index.
#include <algorithm>

#include "runtime/foundation/equality.h"

namespace vh {

std::string ns_description_quote(std::string_view text) {
  bool bare = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
  if (bare) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// ---- the hash index ----

namespace {
// Spreads the 32-bit hashes over the table (string hashes differ mostly in their low bits).
uint32_t mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  return h;
}
}  // namespace

const NsHashIndex::Slot* NsHashIndex::find_slot(uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  size_t mask = slots_.size() - 1;
  for (size_t i = mix(hash) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.first == kNone) return nullptr;
    if (s.hash == hash) return &s;
  }
}
NsHashIndex::Slot* NsHashIndex::find_slot(uint32_t hash) {
  return const_cast<Slot*>(static_cast<const NsHashIndex*>(this)->find_slot(hash));
}

NsHashIndex::Slot& NsHashIndex::slot_for_insert(uint32_t hash) {
  if ((used_ + 1) * 2 > slots_.size()) {
    slots_.assign(std::max<size_t>(16, slots_.size() * 2), Slot{});
    rebuild();
  }
  size_t mask = slots_.size() - 1;
  for (size_t i = mix(hash) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.first == kNone) {
      s.hash = hash;
      used_++;
      return s;
    }
    if (s.hash == hash) return s;
  }
}

// Files every position again under its hash, in ascending order (the table already sized).
void NsHashIndex::rebuild() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  used_ = 0;
  size_t mask = slots_.size() - 1;
  for (uint32_t pos = 0; pos < hashes_.size(); pos++) {
    uint32_t hash = hashes_[pos];
    next_[pos] = kNone;
    for (size_t i = mix(hash) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.first == kNone) {
        s = Slot{hash, pos, pos};
        used_++;
        break;
      }
      if (s.hash == hash) {
        next_[s.last] = pos;
        s.last = pos;
        break;
      }
    }
  }
}

uint32_t NsHashIndex::first(uint32_t hash) const {
  const Slot* s = find_slot(hash);
  return s ? s->first : kNone;
}

std::vector<uint32_t> NsHashIndex::positions(uint32_t hash) const {
  std::vector<uint32_t> out;
  for (uint32_t p = first(hash); p != kNone; p = next_[p]) out.push_back(p);
  return out;
}

void NsHashIndex::append(uint32_t hash) {
  uint32_t pos = uint32_t(hashes_.size());
  Slot& s = slot_for_insert(hash);  // may grow and refile the table: before pos exists
  hashes_.push_back(hash);
  next_.push_back(kNone);
  if (s.first == kNone) {
    s.first = s.last = pos;
  } else {
    next_[s.last] = pos;
    s.last = pos;
  }
}

void NsHashIndex::insert(uint32_t pos, uint32_t hash) {
  if (pos >= hashes_.size()) return append(hash);
  hashes_.insert(hashes_.begin() + pos, hash);
  next_.push_back(kNone);
  if ((used_ + 1) * 2 > slots_.size()) slots_.assign(std::max<size_t>(16, slots_.size() * 2), Slot{});
  rebuild();
}

// Removals are linear: the positions after pos move down, and the table is filed again.
void NsHashIndex::erase(uint32_t pos) {
  hashes_.erase(hashes_.begin() + pos);
  next_.pop_back();
  rebuild();
}

void NsHashIndex::rehash(uint32_t pos, uint32_t hash) {
  if (hashes_[pos] == hash) return;
  hashes_[pos] = hash;
  if ((used_ + 1) * 2 > slots_.size()) slots_.assign(slots_.size() * 2, Slot{});
  rebuild();
}

void NsHashIndex::refile(std::vector<uint32_t> hashes) {
  hashes_ = std::move(hashes);
  next_.assign(hashes_.size(), kNone);
  rebuild();
}

void NsHashIndex::clear() {
  hashes_.clear();
  next_.clear();
  slots_.clear();
  used_ = 0;
}

}  // namespace vh
