// The codec library (libavcodec with its libavutil): the movie pictures of MPEG-4 Part 2 and the
// AAC, MP3 and ADPCM sound are decoded by it, and most apps use none of them, so it is loaded by
// name the first time a decoder is made, not at start (with what it pulls in, it is most of the
// shared objects a start would load). Its functions are called through the table below; the
// library's headers give their types, and nothing links against it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace vh {

#define VH_CODEC_LIBRARY_FUNCTIONS(X)                                                              \
  X(av_channel_layout_default) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref)                 \
  X(av_get_bytes_per_sample) X(av_get_packed_sample_fmt) X(av_log_set_level) X(av_mallocz)          \
  X(av_new_packet) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_parser_close)       \
  X(av_parser_init) X(av_parser_parse2) X(av_sample_fmt_is_planar) X(av_strerror)                   \
  X(avcodec_alloc_context3) X(avcodec_find_decoder) X(avcodec_find_decoder_by_name)                 \
  X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_open2) X(avcodec_receive_frame)        \
  X(avcodec_send_packet)

struct CodecLibrary {
#define VH_CODEC_LIBRARY_SLOT(name) decltype(&::name) name = nullptr;
  VH_CODEC_LIBRARY_FUNCTIONS(VH_CODEC_LIBRARY_SLOT)
#undef VH_CODEC_LIBRARY_SLOT
};

// The library's functions, loaded on the first call (by any thread); null when it or one of the
// functions cannot be loaded, which the decoders answer as their own failure to open.
const CodecLibrary* host_codec_library();

// The text of a decoder that cannot be made because the library is missing.
inline constexpr const char* kCodecLibraryMissing = "the codec library (libavcodec) cannot be loaded";

}  // namespace vh
