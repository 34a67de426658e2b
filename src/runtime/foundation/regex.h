// NSRegularExpression and NSTextCheckingResult: patterns compiled once by the engine of
// regex_engine.h, searches over UTF-16 ranges of any NSString, result objects, block
// enumeration and replacement with "$n" templates.
//
//   NsRegexMatches m = ns_regex_collect_matches(env, regex, string, 0, {0, length}, 1);
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/range.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;
class RegexProgram;
struct RegexMatches;

struct NsRegularExpressionState {
  std::shared_ptr<RegexProgram> program;
  uint32_t groups = 0;   // capturing groups, group 0 not counted
  GuestAddr pattern = 0;  // the pattern's copy, owned
  uint32_t options = 0;
};
VH_HOST_STATE_ACCESSORS(NsRegularExpressionState, nsregularexpression)

struct NsTextCheckingResultState {
  std::vector<NsRange> ranges;  // group 0 first; absent groups {NSNotFound, 0}
  GuestAddr regex = 0;          // retained
};
VH_HOST_STATE_ACCESSORS(NsTextCheckingResultState, nstextcheckingresult)

// The shared initialiser: the object with its compiled pattern, or nil (the object released and
// the 2048 NSError written through error_out when it is not 0) for a pattern that does not compile.
GuestAddr ns_regex_init(Environment& env, GuestAddr obj, GuestAddr pattern, uint32_t options, GuestAddr error_out);
// The matches of the receiver in the string's range (checked; NSRangeException past the end),
// limit 0 for all of them. An object without a pattern finds nothing.
RegexMatches ns_regex_collect_matches(Environment& env, GuestAddr regex, GuestAddr string, uint32_t options,
                                      NsRange range, size_t limit);
// A new result object of the ranges and the regular expression (retained), autoreleased.
GuestAddr ns_text_checking_result_new(Environment& env, std::span<const NsRange> ranges, GuestAddr regex);
// The ranges of a result object; empty for any other object.
std::vector<NsRange> ns_text_checking_result_ranges(Environment& env, GuestAddr result);
// The string with every match in the range replaced by the expanded template, and the count.
std::pair<std::u16string, size_t> ns_regex_replace_all(Environment& env, GuestAddr regex, GuestAddr string,
                                                       uint32_t options, NsRange range, GuestAddr tmpl);

std::span<const HostClassDescriptor> foundation_regex_classes();

}  // namespace vh
