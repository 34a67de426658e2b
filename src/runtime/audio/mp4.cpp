/*
 * Turns a whole movie file in memory into track records by walking its nested atoms from moov down
 * to each track's stbl. The walk only collects views of the sample tables; build_samples joins
 * them afterwards, because one sample's place, size, times and sync flag sit in different tables.
 * The views point into the caller's bytes, so those bytes must stay alive during the parse. The
 * integer readers do no bounds checks, so a caller compares lengths before it reads. Damaged
 * tables shorten the result instead of failing it; the one error is a missing moov.
 */
#include "runtime/audio/mp4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/audio/formats.h"

namespace vh {

namespace {

using Bytes = std::span<const uint8_t>;

// Packs four characters in big-endian order, so the result compares equal to an atom type read
// with be32: "moov" gives 0x6D6F6F76. Being constexpr, it can also label the cases in
// audio_mp4_parse.
constexpr uint32_t fourcc(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// These readers index without a check: the caller must know that all the bytes from `at` lie
// inside the span.
uint16_t be16(Bytes d, uint64_t at) { return static_cast<uint16_t>((d[at] << 8) | d[at + 1]); }
uint32_t be32(Bytes d, uint64_t at) {
  return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}
uint64_t be64(Bytes d, uint64_t at) { return (uint64_t(be32(d, at)) << 32) | be32(d, at + 4); }

// Looks at direct children only, and the first match wins. The answer is a view into the range,
// not a copy.
std::optional<Bytes> first_child(Bytes range, uint32_t type) {
  for (const Mp4Atom& a : audio_mp4_atoms(range))
    if (a.type == type) return a.payload;
  return std::nullopt;
}

// The time scale of an mvhd or mdhd payload: at offset 20 for version 1, else 12; a stored 0 as 1;
// a payload too short for it gives 1.
uint32_t header_timescale(Bytes p) {
  if (p.empty()) return 1;
  const uint64_t at = p[0] == 1 ? 20 : 12;
  if (p.size() < at + 4) return 1;
  return std::max<uint32_t>(be32(p, at), 1);
}

// Finds the first edit that shows media. An entry is 12 bytes in version 0 and 20 in version 1,
// and a negative media time marks an empty edit, which is skipped: (600, -1), (1200, 300) gives
// {1200, 300}. A last entry cut off after its duration counts as starting at media time 0.
std::optional<MovieEdit> first_edit(Bytes elst) {
  const uint64_t n = elst.size();
  if (n < 8) return std::nullopt;
  const bool v1 = elst[0] == 1;
  const uint64_t count = be32(elst, 4), entry = v1 ? 20 : 12, half = v1 ? 8 : 4;
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t at = 8 + k * entry;
    // The count is the file's own claim and may be huge, so the payload's end also bounds the
    // loop.
    if (at >= n) break;
    const uint64_t duration = at + half <= n ? (v1 ? be64(elst, at) : be32(elst, at)) : 0;
    if (at + 2 * half > n) return MovieEdit{duration, 0};
    // A version 0 media time is sign-extended from 32 bits, so that 0xFFFFFFFF becomes -1 and is
    // caught as empty below.
    const int64_t media = v1 ? static_cast<int64_t>(be64(elst, at + half))
                             : static_cast<int32_t>(be32(elst, at + half));
    if (media < 0) continue;
    return MovieEdit{duration, static_cast<uint64_t>(media)};
  }
  return std::nullopt;
}

// Reads the three layouts of a sound entry, whose child atoms start at offset 28, 44 or 64 for
// versions 0, 1 and 2. A payload too short for a field leaves its default: one channel, rate 0.
void read_sound_entry(Bytes p, MovieTrack& t) {
  const uint64_t n = p.size();
  t.channels = 1;
  t.sample_rate = 0;
  const uint16_t version = n >= 10 ? be16(p, 8) : 0;
  if (n >= 18) t.channels = be16(p, 16);
  // The rate is 16.16 fixed point and only the whole part is kept: 0xAC440000 gives 44100.
  if (n >= 28) t.sample_rate = be32(p, 24) >> 16;
  uint64_t child = 28;
  if (version == 2) {
    t.channels = 1;
    if (n >= 40) {
      double rate;
      // Version 2 stores the rate as a big-endian double; be64 puts the bytes in order and memcpy
      // reinterprets the bits.
      const uint64_t bits = be64(p, 32);
      std::memcpy(&rate, &bits, 8);
      // Converting NaN or an out-of-range double to an integer is undefined, hence the test and
      // the clamp.
      t.sample_rate = std::isnan(rate) ? 0 : static_cast<uint32_t>(std::clamp(rate, 0.0, 4294967295.0));
    }
    if (n < 44) return;
    t.channels = be32(p, 40);
    child = 64;
  } else if (version == 1) {
    child = 44;
  }
  if (n < child) return;
  auto esds = audio_mp4_find_esds(p.subspan(child));
  if (!esds) return;
  // The first four bytes are the version and flags. They are dropped from the kept copy, but the
  // descriptor reader below gets the payload with them.
  if (esds->size() > 4) t.esds.assign(esds->begin() + 4, esds->end());
  if (auto dsi = audio_esds_decoder_specific_info(*esds)) t.config = std::move(*dsi);
}

// Uses only the first entry of the table. The track's handler must already be set, as it decides
// how the entry's payload is laid out.
void read_sample_description(Bytes stsd, MovieTrack& t) {
  if (t.handler == fourcc("soun")) t.channels = 1;
  if (stsd.size() < 8) return;
  // Skips the version, flags and entry count; the count is not needed, since the entries are
  // themselves atoms.
  auto entries = audio_mp4_atoms(stsd.subspan(8));
  if (entries.empty()) return;
  t.fourcc = entries[0].type;
  const Bytes p = entries[0].payload;
  const uint64_t n = p.size();
  if (t.handler == fourcc("vide")) {
    if (n >= 26) t.width = be16(p, 24);
    if (n >= 28) t.height = be16(p, 26);
    if (n >= 78) {
      const Bytes children = p.subspan(78);
      if (t.fourcc == fourcc("mp4v")) {
        // The MPEG-4 Part 2 decoder needs the stream's VOL header: the esds's DecoderSpecificInfo.
        if (auto esds = audio_mp4_find_esds(children))
          if (auto dsi = audio_esds_decoder_specific_info(*esds)) t.config = std::move(*dsi);
      } else if (auto avcc = first_child(children, fourcc("avcC"))) {
        t.config.assign(avcc->begin(), avcc->end());
      }
    }
  } else if (t.handler == fourcc("soun")) {
    read_sound_entry(p, t);
  }
}

// Entries of a table whose count is at payload offset 4 and whose entries start at 8: only those
// whose `need` first bytes lie inside the payload.
template <class F>
void each_entry(Bytes p, uint64_t stride, uint64_t need, F f) {
  // A stride larger than `need` lets a last entry through when only its unused tail is cut off:
  // stsc entries are 12 bytes apart but need 8.
  if (p.size() < 8) return;
  const uint64_t count = be32(p, 4);
  for (uint64_t k = 0; k < count && 8 + k * stride + need <= p.size(); ++k) f(8 + k * stride);
}

// The governing entry of each chunk: the last in table order whose first chunk is at most the
// chunk's number, found by binary search over the entries sorted by first chunk with the largest
// table index of every prefix.
class ChunkMap {
 public:
  // Sorts by first chunk, then replaces each table index by the largest one so far. Entries
  // (1,10), (5,3), (3,7) sort to indices 0, 2, 1 and become 0, 2, 2, so chunk 4 and chunk 6 both
  // get 7 samples.
  explicit ChunkMap(std::vector<std::pair<uint32_t, uint32_t>> entries) : entries_(std::move(entries)) {
    order_.resize(entries_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = {entries_[i].first, i};
    std::sort(order_.begin(), order_.end());
    size_t best = 0;
    for (size_t k = 0; k < order_.size(); ++k) {
      best = k == 0 ? order_[0].second : std::max(best, order_[k].second);
      order_[k].second = best;
    }
  }
  // Samples per chunk of the chunk numbered c (0 when no entry governs it).
  uint32_t samples_in(uint64_t c) const {
    auto it = std::upper_bound(order_.begin(), order_.end(), c,
                               [](uint64_t v, const std::pair<uint64_t, size_t>& e) { return v < e.first; });
    if (it == order_.begin()) return 0;
    return entries_[std::prev(it)->second].second;
  }

 private:
  std::vector<std::pair<uint32_t, uint32_t>> entries_;
  std::vector<std::pair<uint64_t, size_t>> order_;
};

// Views of one track's tables; `offsets64` tells whether `offsets` holds 8-byte or 4-byte entries.
struct Tables {
  std::optional<Bytes> stts, ctts, stsc, stss, stsz;
  std::optional<Bytes> offsets;
  bool offsets64 = false;
};

// Lays the samples out from sizes and chunks first, then adds decode times, presentation times and
// sync flags. The order matters: each later table is applied to the samples already made, and ctts
// offsets are added to the decode times from stts.
void build_samples(const Tables& tb, uint64_t file_size, MovieTrack& t) {
  if (!tb.stsz || tb.stsz->size() < 8) return;
  const Bytes z = *tb.stsz;
  const uint32_t fixed = be32(z, 4);
  const uint64_t declared = z.size() >= 12 ? be32(z, 8) : 0;
  const uint64_t cap = std::min(kMovieMaxSamplesPerTrack, file_size);
  const uint64_t in_table = z.size() >= 12 ? (z.size() - 12) / 4 : 0;
  // With one fixed size there is no per-sample table to bound the count, so only the declared
  // number and the cap apply.
  const uint64_t total = std::min({declared, cap, fixed ? declared : in_table});
  auto size_of = [&](uint64_t i) { return fixed ? fixed : be32(z, 12 + 4 * i); };

  std::vector<uint64_t> chunks;
  if (tb.offsets) {
    if (tb.offsets64)
      each_entry(*tb.offsets, 8, 8, [&](uint64_t at) { chunks.push_back(be64(*tb.offsets, at)); });
    else
      each_entry(*tb.offsets, 4, 4, [&](uint64_t at) { chunks.push_back(be32(*tb.offsets, at)); });
  }
  std::vector<std::pair<uint32_t, uint32_t>> stsc;
  if (tb.stsc)
    each_entry(*tb.stsc, 12, 8, [&](uint64_t at) { stsc.push_back({be32(*tb.stsc, at), be32(*tb.stsc, at + 4)}); });
  const ChunkMap map(std::move(stsc));
  uint64_t next = 0;
  for (size_t c = 0; c < chunks.size() && next < total; ++c) {
    // stsc numbers chunks from 1, the vector from 0.
    const uint64_t per = map.samples_in(c + 1);
    uint64_t offset = chunks[c];
    // Samples of a chunk lie back to back: a chunk at 1000 with sizes 100 and 50 puts them at 1000
    // and 1100. The test on `total` also stops a huge per-chunk count.
    for (uint64_t j = 0; j < per && next < total; ++j, ++next) {
      MovieSample s;
      s.offset = offset;
      s.size = size_of(next);
      offset += s.size;
      t.samples.push_back(s);
    }
  }
  auto& samples = t.samples;
  if (tb.stts) {
    uint64_t time = 0, at = 0;
    each_entry(*tb.stts, 8, 8, [&](uint64_t e) {
      const uint64_t count = be32(*tb.stts, e), delta = be32(*tb.stts, e + 4);
      const uint64_t here = std::min<uint64_t>(count, samples.size() - at);
      for (uint64_t k = 0; k < here; ++k, ++at) {
        samples[at].decode_time = time;
        samples[at].presentation_time = static_cast<int64_t>(time);
        time += delta;
      }
      time += (count - here) * delta;  // entries past the last sample still advance the clock
    });
  }
  if (tb.ctts) {
    uint64_t at = 0;
    each_entry(*tb.ctts, 8, 8, [&](uint64_t e) {
      const uint64_t count = be32(*tb.ctts, e);
      // The offset is read as signed and added in unsigned arithmetic, which wraps without
      // undefined behaviour: decode time 1000 with offset -200 gives 800.
      const int64_t off = static_cast<int32_t>(be32(*tb.ctts, e + 4));
      for (uint64_t k = 0; k < count && at < samples.size(); ++k, ++at)
        samples[at].presentation_time = static_cast<int64_t>(samples[at].decode_time + static_cast<uint64_t>(off));
    });
  }
  if (tb.stss) {
    // Samples start as sync, so a track without this table keeps them all so; once the table
    // exists, only the samples it lists, numbered from 1, are sync.
    for (MovieSample& s : samples) s.sync = false;
    each_entry(*tb.stss, 4, 4, [&](uint64_t e) {
      const uint64_t k = be32(*tb.stss, e);
      if (k >= 1 && k <= samples.size()) samples[k - 1].sync = true;
    });
  }
}

}  // namespace

std::vector<Mp4Atom> audio_mp4_atoms(Bytes range) {
  std::vector<Mp4Atom> out;
  const uint64_t n = range.size();
  uint64_t pos = 0;
  // An accepted size is at least 8 and at most what is left, so the subtraction cannot wrap and
  // the loop always moves on.
  while (n - pos >= 8) {
    const uint64_t left = n - pos;
    uint64_t size = be32(range, pos), header = 8;
    const uint32_t type = be32(range, pos + 4);
    // Size 0 means the atom runs to the end of the range; size 1 means a 64-bit size follows the
    // type.
    if (size == 0) {
      size = left;
    } else if (size == 1) {
      if (left < 16) break;
      size = be64(range, pos + 8);
      header = 16;
      if (size < 16) break;
    } else if (size < 8) {
      break;
    }
    if (size > left) break;
    out.push_back({type, range.subspan(pos + header, size - header)});
    pos += size;
  }
  return out;
}

std::optional<Bytes> audio_mp4_find_esds(Bytes range) {
  // Depth first with an explicit stack: each level remembers where its walk goes on.
  struct Level {
    std::vector<Mp4Atom> atoms;
    size_t next = 0;
  };
  std::vector<Level> stack;
  stack.push_back({audio_mp4_atoms(range)});
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.atoms.size()) {
      stack.pop_back();
      continue;
    }
    // The position moves on before the push, because push_back may reallocate the stack and leave
    // `top` dangling.
    const Mp4Atom a = top.atoms[top.next++];
    if (a.type == fourcc("esds")) return a.payload;
    stack.push_back({audio_mp4_atoms(a.payload)});
  }
  return std::nullopt;
}

// A track without mdia, minf or stbl is left out; one whose tables are empty is kept with no
// samples. The movie time scale is read in a pass of its own, so mvhd may follow the tracks.
std::variant<MovieFile, std::string> audio_mp4_parse(Bytes file) {
  auto moov = first_child(file, fourcc("moov"));
  if (!moov) return std::string("movie file has no moov atom");
  const auto children = audio_mp4_atoms(*moov);
  uint32_t movie_scale = 1;
  for (const Mp4Atom& a : children)
    if (a.type == fourcc("mvhd")) {
      movie_scale = header_timescale(a.payload);
      break;
    }
  MovieFile out;
  for (const Mp4Atom& trak : children) {
    if (trak.type != fourcc("trak")) continue;
    auto mdia = first_child(trak.payload, fourcc("mdia"));
    if (!mdia) continue;
    MovieTrack t;
    t.movie_timescale = movie_scale;
    if (auto edts = first_child(trak.payload, fourcc("edts")))
      if (auto elst = first_child(*edts, fourcc("elst"))) t.edit = first_edit(*elst);
    if (auto hdlr = first_child(*mdia, fourcc("hdlr")))
      t.handler = hdlr->size() >= 12 ? be32(*hdlr, 8) : fourcc("    ");
    if (auto mdhd = first_child(*mdia, fourcc("mdhd"))) t.media_timescale = header_timescale(*mdhd);
    auto minf = first_child(*mdia, fourcc("minf"));
    if (!minf) continue;
    auto stbl = first_child(*minf, fourcc("stbl"));
    if (!stbl) continue;
    Tables tb;
    bool described = false;
    // The tables may come in any order, so they are only gathered here. The first stsd wins, but a
    // repeated table of another kind replaces the earlier one.
    for (const Mp4Atom& a : audio_mp4_atoms(*stbl)) {
      switch (a.type) {
        case fourcc("stsd"):
          if (!described) read_sample_description(a.payload, t);
          described = true;
          break;
        case fourcc("stts"): tb.stts = a.payload; break;
        case fourcc("ctts"): tb.ctts = a.payload; break;
        case fourcc("stsc"): tb.stsc = a.payload; break;
        case fourcc("stss"): tb.stss = a.payload; break;
        case fourcc("stsz"): tb.stsz = a.payload; break;
        case fourcc("stco"): tb.offsets = a.payload, tb.offsets64 = false; break;
        case fourcc("co64"): tb.offsets = a.payload, tb.offsets64 = true; break;
        default: break;
      }
    }
    if (!described && t.handler == fourcc("soun")) t.channels = 1;
    build_samples(tb, file.size(), t);
    out.tracks.push_back(std::move(t));
  }
  return out;
}

// A first byte of 3 is the ES_Descriptor tag. Four zero bytes are put in front to take the place
// of the version and flags of an esds payload, the form the descriptor reader is given elsewhere.
// Other cookies of two or more bytes are taken as the raw configuration.
std::optional<std::vector<uint8_t>> audio_aac_config_from_cookie(Bytes cookie) {
  if (cookie.empty()) return std::nullopt;
  if (cookie[0] == 3) {
    std::vector<uint8_t> esds(4, 0);
    esds.insert(esds.end(), cookie.begin(), cookie.end());
    return audio_esds_decoder_specific_info(esds);
  }
  if (cookie.size() == 1) return std::nullopt;
  return std::vector<uint8_t>(cookie.begin(), cookie.end());
}

}  // namespace vh
