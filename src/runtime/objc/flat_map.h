// FlatMap: the open-addressing hash map behind the runtime's hot tables (class records, the
// method cache, retain counts, the host-object store). Keys are unsigned integers that are never
// 0 (guest addresses, or a class and a selector packed into 64 bits); 0 marks an empty slot.
// Linear probing at a load factor of at most one half, deletion by backward shift, so a lookup
// is one multiplicative hash and a short scan of adjacent slots, and it never allocates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vh {

template <class K, class V>
class FlatMap {
  static_assert(std::is_unsigned_v<K>, "keys are unsigned guest words");

 public:
  V* find(K key) {
    if (count_ == 0) return nullptr;
    for (size_t i = slot_of(key);; i = (i + 1) & mask_) {
      K k = keys_[i];
      if (k == 0) return nullptr;  // also the answer for key 0, which no slot holds
      if (k == key) return &values_[i];
    }
  }
  const V* find(K key) const { return const_cast<FlatMap*>(this)->find(key); }
  bool contains(K key) const { return find(key) != nullptr; }

  // The value under key, default-made when absent; the flag tells whether it was made now.
  std::pair<V*, bool> try_emplace(K key) {
    if ((count_ + 1) * 2 > keys_.size()) grow();
    for (size_t i = slot_of(key);; i = (i + 1) & mask_) {
      K k = keys_[i];
      if (k == key) return {&values_[i], false};
      if (k == 0) {
        keys_[i] = key;
        count_++;
        return {&values_[i], true};
      }
    }
  }
  V& operator[](K key) { return *try_emplace(key).first; }
  // Stores value under key and hands back the value it replaced, if any.
  std::optional<V> insert_or_replace(K key, V value) {
    auto [slot, made] = try_emplace(key);
    std::optional<V> old;
    if (!made) old.emplace(std::move(*slot));
    *slot = std::move(value);
    return old;
  }

  // Removes key and hands its value over.
  std::optional<V> take(K key) {
    if (count_ == 0) return std::nullopt;
    size_t i = slot_of(key);
    for (;; i = (i + 1) & mask_) {
      if (keys_[i] == 0) return std::nullopt;
      if (keys_[i] == key) break;
    }
    std::optional<V> out(std::move(values_[i]));
    // Backward shift: pull later members of the probe run into the hole.
    size_t hole = i;
    for (size_t j = (i + 1) & mask_; keys_[j] != 0; j = (j + 1) & mask_) {
      size_t home = slot_of(keys_[j]);
      // j may move to hole when its home is not in the cyclic range (hole, j].
      bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      keys_[hole] = keys_[j];
      values_[hole] = std::move(values_[j]);
      hole = j;
    }
    keys_[hole] = 0;
    values_[hole] = V();
    count_--;
    return out;
  }
  bool erase(K key) { return take(key).has_value(); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void clear() {
    keys_.clear();
    values_.clear();
    count_ = 0;
    mask_ = 0;
    shift_ = 0;
  }

  // Visits every (key, value) pair; the map must not change meanwhile.
  template <class F>
  void for_each(F&& f) {
    for (size_t i = 0; i < keys_.size(); i++)
      if (keys_[i] != 0) f(keys_[i], values_[i]);
  }
  template <class F>
  void for_each(F&& f) const {
    for (size_t i = 0; i < keys_.size(); i++)
      if (keys_[i] != 0) f(keys_[i], values_[i]);
  }

 private:
  size_t slot_of(K key) const { return size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> shift_); }

  void grow() {
    size_t cap = keys_.empty() ? 16 : keys_.size() * 2;
    std::vector<K> old_keys(cap, 0);
    std::vector<V> old_values(cap);
    old_keys.swap(keys_);
    old_values.swap(values_);
    mask_ = cap - 1;
    shift_ = 64 - unsigned(__builtin_ctzll(cap));
    for (size_t i = 0; i < old_keys.size(); i++) {
      if (old_keys[i] == 0) continue;
      size_t j = slot_of(old_keys[i]);
      while (keys_[j] != 0) j = (j + 1) & mask_;
      keys_[j] = old_keys[i];
      values_[j] = std::move(old_values[i]);
    }
  }

  std::vector<K> keys_;
  std::vector<V> values_;
  size_t count_ = 0;
  size_t mask_ = 0;
  unsigned shift_ = 0;
};

}  // namespace vh
