// CFFTPCreateParsedResourceListing: one line of an FTP server's directory listing, read from the
// app's bytes (the long ls form or the DOS form) into a dictionary of the kCFFTPResource keys. A
// date given with a time of day and no year is in the year that puts it at most a day ahead of now.
#include "common/civil.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/parse_rules.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

using namespace cf_detail;

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200;

// Reference seconds of the entry's date, in GMT (the device's zone).
double entry_date(const FtpListingEntry& e) {
  int64_t year = e.year;
  double now = ns_date_now_reference_seconds();
  auto seconds = [&](int64_t y) {
    return double(days_from_civil(y, e.month, e.day)) * 86400 + e.hour * 3600.0 + e.minute * 60.0 -
           kSecondsFrom1970To2001;
  };
  if (!year) {
    year = civil_from_days(floor_div(floor_to_int64_saturating(now + kSecondsFrom1970To2001), 86400)).year;
    if (seconds(year) > now + 86400) year--;
  }
  return seconds(year);
}

// The bytes consumed (the line and its line end), 0 when no whole line has come, -1 for a
// negative length. A line of no entry is consumed and gives NULL.
int32_t CFFTPCreateParsedResourceListing(Environment& env, GuestAddr, GuestAddr buffer, int32_t length,
                                         GuestAddr parsed) {
  if (parsed) mem(env).write_u32(parsed, 0);
  if (length < 0) return -1;
  std::span<const uint8_t> bytes = length ? mem(env).bytes(buffer, uint32_t(length)) : std::span<const uint8_t>();
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t end = text.find('\n');
  if (end == std::string_view::npos) return 0;
  std::optional<FtpListingEntry> e = cf_ftp_listing_entry(text.substr(0, end));
  if (e && parsed) {
    auto text_of = [&](const std::string& t) { return objc_autorelease(env, ns_string_from_utf8(env, t)); };
    auto number = [&](int64_t v) { return ns_number_new_autoreleased(env, NumberValue::of_int(v)); };
    std::vector<NsPair> pairs{
        {ns_string_intern(env, "kCFFTPResourceName"), text_of(e->name)},
        {ns_string_intern(env, "kCFFTPResourceType"), number(e->type)},
        {ns_string_intern(env, "kCFFTPResourceMode"), number(e->mode)},
        {ns_string_intern(env, "kCFFTPResourceSize"), number(int64_t(std::min<uint64_t>(e->size, INT64_MAX)))},
        {ns_string_intern(env, "kCFFTPResourceModDate"), objc_autorelease(env, ns_date_new(env, entry_date(*e)))},
    };
    if (!e->owner.empty()) pairs.emplace_back(ns_string_intern(env, "kCFFTPResourceOwner"), text_of(e->owner));
    if (!e->group.empty()) pairs.emplace_back(ns_string_intern(env, "kCFFTPResourceGroup"), text_of(e->group));
    if (!e->link.empty()) pairs.emplace_back(ns_string_intern(env, "kCFFTPResourceLink"), text_of(e->link));
    mem(env).write_u32(parsed, ns_dictionary_from_pairs(env, pairs));
  }
  return int32_t(end + 1);
}

constexpr HostFunctionEntry kFtpListingFunctions[] = {
    {"_CFFTPCreateParsedResourceListing", host_fn<&CFFTPCreateParsedResourceListing>},
};

}  // namespace

std::span<const HostFunctionEntry> cfnetwork_ftp_listing_functions() { return kFtpListingFunctions; }

}  // namespace vh
