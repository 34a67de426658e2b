// CF text rules over app-given text (see parse_rules.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

// CFUUIDCreateFromString's reading: the ASCII hexadecimal digits among the first 100 characters
// (at most 32), padded with "0" to 32 digits.
std::array<uint8_t, 16> cf_uuid_bytes_from_text(std::string_view utf8);
// CFHost's literals: "localhost", or four dot-separated decimal numbers 0-255 (each after an
// optional "+"); the address bytes in network order.
std::optional<std::array<uint8_t, 4>> cf_host_literal_address(std::string_view name);
// Percent escapes replaced by their bytes, except those naming a code point in keep; nothing for
// a malformed escape or a result that is not UTF-8.
std::optional<std::string> cf_replace_percent_escapes(std::string_view text, std::u32string_view keep);
// CFBundleGetVersionNumber's packing of a "major.minor.patch" text.
uint32_t cf_bundle_version_number(std::string_view version);

// One entry of an FTP server's directory listing, in the long form of ls (type and permission
// letters, links, owner, group, size, date, name) or the DOS form (date, time, "<DIR>" or size,
// name).
struct FtpListingEntry {
  std::string name, owner, group, link;  // owner, group and link empty when the line has none
  uint32_t mode = 0;                     // the permission bits, set-id and sticky bits included
  uint32_t type = 0;                     // DT_ numbers: 1 FIFO, 2 CHR, 4 DIR, 6 BLK, 8 REG, 10 LNK, 12 SOCK
  uint64_t size = 0;
  int64_t year = 0;                      // 0: the line gives no year (a time of day instead)
  unsigned month = 0, day = 0, hour = 0, minute = 0;
};
// The entry of one listing line (without its line end); nothing for a line of no entry ("total
// 8", a blank line, text of no listing form).
std::optional<FtpListingEntry> cf_ftp_listing_entry(std::string_view line);

}  // namespace vh
