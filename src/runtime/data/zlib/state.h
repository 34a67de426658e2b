// The zlib interface's part of the Environment: the host state of every initialised z_stream,
// keyed by its guest address, and the guest addresses of the texts and the table made once.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "cpu/guest_addr.h"
#include "runtime/data/zlib/stream_core.h"

namespace vh {

// An open gzip file of the app: the host file, the guest block of its last error text, the
// descriptor of the app's table it holds (opened for a path, or the one given to gzdopen), which
// its close closes too, and the name its error texts begin with (the app's path, or "<fd:N>").
struct GzipFileDeleter {
  void operator()(gzFile_s* f) const { gzclose(f); }
};
struct GzipFile {
  std::unique_ptr<gzFile_s, GzipFileDeleter> host;
  GuestAddr error_text = 0;
  int32_t guest_fd = -1;
  std::string name;
  int host_fd = -1;  // the host layer's own copy of the descriptor's host file
  uint32_t buffer_size = 8192;  // gzbuffer's size, which bounds one gzprintf
};

using ZlibStream = std::variant<std::unique_ptr<DeflateStreamState>, std::unique_ptr<InflateStreamState>,
                                std::unique_ptr<InflateBackStreamState>>;

struct ZlibStreamTable {
  std::unordered_map<GuestAddr, ZlibStream> streams;
  GuestAddr crc_table = 0;        // 1024 bytes of the static data region, 0 until asked for
  GuestAddr version_text = 0;     // "1.2.5"
  GuestAddr data_error_text = 0;  // "invalid compressed data", the msg of a data error
  GuestAddr error_texts[9] = {};  // zError's texts, made on first use
  std::unordered_map<GuestAddr, GzipFile> gzip_files;  // by the app's gzFile
};

}  // namespace vh
