#include "runtime/audio/mp4.h"

#include <gtest/gtest.h>

#include "audio/bytes_builder.h"

namespace vh {
namespace {

using test::B;
using test::box;
using test::Bytes;
using test::cat;

Bytes full(const Bytes& body) { return cat({B().be(0, 4), body}); }  // version 0, flags 0
Bytes table(uint32_t count, const Bytes& entries) { return full(cat({B().be(count, 4), entries})); }

// A file of one track whose sample table holds the given atoms, with an optional trak prefix.
Bytes movie(const char* handler, const Bytes& stbl, const Bytes& trak_extra = {}, const Bytes& mdhd = {}) {
  const Bytes mdia = cat({mdhd, box("hdlr", B().be(0, 8).tag(handler).fill(12)), box("minf", box("stbl", stbl))});
  return cat({box("ftyp", B().tag("isom").be(0, 4)),
              box("moov", cat({box("mvhd", B().be(0, 4).fill(8).be(600, 4).fill(80)),
                               box("trak", cat({trak_extra, box("mdia", mdia)}))})),
              Bytes(64, 0)});
}

MovieTrack only_track(const Bytes& file) {
  auto r = audio_mp4_parse(file);
  const auto& m = std::get<MovieFile>(r);
  EXPECT_EQ(m.tracks.size(), 1u);
  return m.tracks.empty() ? MovieTrack{} : m.tracks[0];
}

Bytes stco(std::initializer_list<uint32_t> offs) {
  B e;
  for (uint32_t o : offs) e.be(o, 4);
  return box("stco", table(uint32_t(offs.size()), e));
}
Bytes stsz_table(std::initializer_list<uint32_t> sizes) {
  B e;
  e.be(0, 4).be(0, 4).be(sizes.size(), 4);
  for (uint32_t s : sizes) e.be(s, 4);
  return box("stsz", e);
}
Bytes stsc(std::initializer_list<std::pair<uint32_t, uint32_t>> entries) {
  B e;
  for (auto [first, per] : entries) e.be(first, 4).be(per, 4).be(1, 4);
  return box("stsc", table(uint32_t(entries.size()), e));
}

TEST(Mp4Reader, AtomWalk) {
  // Size 0 runs to the end; size 1 takes a 64-bit size and a 16-byte header.
  Bytes b = cat({B().be(1, 4).tag("abcd").be(20, 8).be(7, 4), B().be(0, 4).tag("rest").fill(5)});
  auto atoms = audio_mp4_atoms(b);
  ASSERT_EQ(atoms.size(), 2u);
  EXPECT_EQ(atoms[0].payload.size(), 4u);
  EXPECT_EQ(atoms[1].payload.size(), 5u);
  // Sizes 2-7, a 64-bit size below 16 and an atom past the end stop the walk.
  for (Bytes bad : {Bytes(B().be(4, 4).tag("xxxx")), Bytes(B().be(1, 4).tag("xxxx").be(8, 8)),
                    Bytes(B().be(100, 4).tag("xxxx"))})
    EXPECT_TRUE(audio_mp4_atoms(cat({box("good", {}), bad, box("late", {})})).size() == 1);

  EXPECT_EQ(std::get<std::string>(audio_mp4_parse(cat({box("ftyp", {}), box("mdat", {})}))),
            "movie file has no moov atom");
  EXPECT_EQ(std::get<std::string>(audio_mp4_parse(box("wrap", box("moov", {})))), "movie file has no moov atom");
  EXPECT_TRUE(std::get<MovieFile>(audio_mp4_parse(box("moov", {}))).tracks.empty());
}

TEST(Mp4Reader, EditsAndTimescales) {
  const Bytes stbl = cat({stsz_table({}), stco({})});
  auto edit_of = [&](const Bytes& elst) {
    return only_track(movie("soun", stbl, box("edts", box("elst", elst)))).edit;
  };
  auto e = edit_of(table(2, B().be(7, 4).be(0xFFFFFFFF, 4).be(1, 4).be(500, 4).be(1024, 4).be(1, 4)));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->segment_duration, 500u);
  EXPECT_EQ(e->media_time, 1024u);
  EXPECT_FALSE(edit_of(table(1, B().be(7, 4).be(0xFFFFFFFF, 4).be(1, 4))));
  // Version 1: 64-bit fields.
  e = edit_of(cat({B().be(0x01000000, 4).be(1, 4).be(1ull << 33, 8).be(5, 8).be(1, 4)}));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->segment_duration, 1ull << 33);

  EXPECT_EQ(only_track(movie("soun", stbl, {}, box("mdhd", full(B().fill(8).be(0, 4).fill(8))))).media_timescale, 1u);
  EXPECT_EQ(only_track(movie("soun", stbl)).media_timescale, 0u);
  EXPECT_EQ(only_track(movie("soun", stbl)).movie_timescale, 600u);
}

TEST(Mp4Reader, SampleTables) {
  // stsc (1, 3), (3, 1) over four chunks: 3, 3, 1 and 1 samples.
  auto t = only_track(movie("soun", cat({stsc({{1, 3}, {3, 1}}), stsz_table({1, 2, 3, 4, 5, 6, 7, 8}),
                                         stco({1000, 2000, 3000, 4000})})));
  ASSERT_EQ(t.samples.size(), 8u);
  const uint64_t offsets[] = {1000, 1001, 1003, 2000, 2004, 2009, 3000, 4000};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(t.samples[i].offset, offsets[i]) << i;

  // Unsorted stsc: the last entry in table order whose first chunk is at most the chunk governs.
  t = only_track(movie("soun", cat({stsc({{3, 1}, {1, 2}}), stsz_table({1, 1, 1, 1, 1, 1, 1, 1}),
                                    stco({10, 20, 30, 40})})));
  ASSERT_EQ(t.samples.size(), 8u);
  EXPECT_EQ(t.samples[6].offset, 40u);

  // Fixed sample size: no table read.
  t = only_track(movie("soun", cat({stsc({{1, 10}}), box("stsz", B().be(0, 4).be(512, 4).be(10, 4)), stco({0})})));
  ASSERT_EQ(t.samples.size(), 10u);
  EXPECT_EQ(t.samples[9].offset, 9u * 512);
  EXPECT_EQ(t.samples[9].size, 512u);

  // Four billion declared samples in a 20-byte atom: bounded by the file's bytes.
  const Bytes huge = movie("soun", cat({stsc({{1, 0xFFFFFFFF}}), box("stsz", B().be(0, 4).be(1, 4).be(0xFFFFFFFF, 4)),
                                        stco({0})}));
  t = only_track(huge);
  EXPECT_EQ(t.samples.size(), huge.size());

  // The later of stco and co64 wins.
  const Bytes co64 = box("co64", table(1, B().be(1ull << 40, 8)));
  t = only_track(movie("soun", cat({stsc({{1, 1}}), stsz_table({5}), stco({77}), co64})));
  EXPECT_EQ(t.samples[0].offset, 1ull << 40);
  t = only_track(movie("soun", cat({stsc({{1, 1}}), stsz_table({5}), co64, stco({77})})));
  EXPECT_EQ(t.samples[0].offset, 77u);
}

TEST(Mp4Reader, TimesAndSyncSamples) {
  const Bytes base = cat({stsc({{1, 3}}), stsz_table({1, 1, 1}), stco({0})});
  auto t = only_track(movie("vide", cat({base, box("stts", table(1, B().be(3, 4).be(1000, 4))),
                                         box("ctts", table(1, B().be(3, 4).be(uint32_t(-1000), 4))),
                                         box("stss", table(0, {}))})));
  ASSERT_EQ(t.samples.size(), 3u);
  EXPECT_EQ(t.samples[0].presentation_time, -1000);
  EXPECT_EQ(t.samples[2].decode_time, 2000u);
  EXPECT_EQ(t.samples[2].presentation_time, 1000);
  for (const auto& s : t.samples) EXPECT_FALSE(s.sync);
  // An stts entry past the last sample advances the clock in one step.
  t = only_track(movie("vide", cat({base, box("stts", table(2, B().be(0xFFFFFFFF, 4).be(0xFFFFFFFF, 4).be(1, 4).be(1, 4))),
                                    box("stss", table(2, B().be(2, 4).be(9, 4)))})));
  EXPECT_EQ(t.samples[2].decode_time, 2ull * 0xFFFFFFFF);
  EXPECT_TRUE(t.samples[1].sync);
  EXPECT_FALSE(t.samples[0].sync);
}

TEST(Mp4Reader, SoundEntries) {
  const Bytes esds = full(B().raw({3, 22, 0, 1, 0, 4, 17, 0x40, 0x15}).fill(11).raw({5, 2, 0x12, 0x10}));
  // A version-1 QuickTime entry whose esds lies inside a "wave" atom.
  const Bytes v1 = cat({B().fill(6).be(1, 2).be(1, 2).fill(6).be(2, 2).be(16, 2).fill(4).be(22050u << 16, 4).fill(16),
                        box("wave", cat({box("frma", B().tag("mp4a")), box("esds", esds)}))});
  auto t = only_track(movie("soun", cat({box("stsd", table(1, box("mp4a", v1))), stsz_table({})})));
  EXPECT_EQ(t.fourcc, 0x6D703461u);
  EXPECT_EQ(t.channels, 2u);
  EXPECT_EQ(t.sample_rate, 22050u);
  EXPECT_EQ(t.config, (Bytes{0x12, 0x10}));
  EXPECT_EQ(t.esds.size(), esds.size() - 4);
  // Version 2: the f64 rate and u32 channels.
  const Bytes v2 = B().fill(6).be(1, 2).be(2, 2).fill(6).be(2, 2).be(16, 2).fill(4).be(0, 4).be(72, 4).f64(48000.9)
                       .be(6, 4).fill(20);
  t = only_track(movie("soun", cat({box("stsd", table(1, box("mp4a", v2))), stsz_table({})})));
  EXPECT_EQ(t.sample_rate, 48000u);
  EXPECT_EQ(t.channels, 6u);
}

TEST(Mp4Reader, VideoEntriesAndDeepNesting) {
  // Size at 24 and 26, children from 78: avc1 keeps its avcC, mp4v the esds's DecoderSpecificInfo.
  const Bytes visual = B().fill(24).be(64, 2).be(48, 2).fill(50);
  auto t = only_track(movie("vide", cat({box("stsd", table(1, box("avc1", cat({visual, box("avcC", B().raw({1, 2, 3}))})))),
                                         stsz_table({})})));
  EXPECT_EQ(t.width, 64u);
  EXPECT_EQ(t.height, 48u);
  EXPECT_EQ(t.config, (Bytes{1, 2, 3}));
  const Bytes esds = full(B().raw({3, 23, 0, 1, 0, 4, 18, 0x20, 0x11}).fill(11).raw({5, 3, 0, 0, 1}));
  t = only_track(movie("vide", cat({box("stsd", table(1, box("mp4v", cat({visual, box("esds", esds)})))), stsz_table({})})));
  EXPECT_EQ(t.config, (Bytes{0, 0, 1}));

  // An esds under 130,000 levels of nesting: found without deep recursion on the host stack.
  const Bytes inner = box("esds", esds);
  const uint64_t levels = 130000;
  B nested;
  for (uint64_t i = 0; i < levels; ++i) nested.be(inner.size() + 8 * (levels - i), 4).tag("wrap");
  nested.raw(inner);
  auto found = audio_mp4_find_esds(Bytes(nested));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), esds.size());
}

TEST(Mp4Reader, AacConfigFromCookie) {
  EXPECT_FALSE(audio_aac_config_from_cookie({}));
  const Bytes one{0x12};
  EXPECT_FALSE(audio_aac_config_from_cookie(one));
  const Bytes two{0x12, 0x10};
  EXPECT_EQ(*audio_aac_config_from_cookie(two), two);
  const Bytes es = B().raw({3, 22, 0, 1, 0, 4, 17, 0x40, 0x15}).fill(11).raw({5, 2, 0x11, 0x90});
  EXPECT_EQ(*audio_aac_config_from_cookie(es), (Bytes{0x11, 0x90}));
}

}  // namespace
}  // namespace vh
