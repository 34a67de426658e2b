// Host-text helpers of the CF string functions: pure functions over UTF-8 text, without guest
// objects, so the fuzz targets can drive them directly.
#pragma once
#include <string>
#include <string_view>

namespace vh {

// The percent-escaped form of the text for a URL: ASCII letters, digits and the 22 characters
// "-._~!$&'()*+,;=:@/?#[]" are kept unless they occur in `escape` and not in `leave`; every other
// character is escaped unless it occurs in `leave`. Escaping writes "%XX" (uppercase hex) for
// each byte of the character's UTF-8 form. The sets are texts whose characters are the members.
std::string cf_percent_escape(std::string_view text, std::string_view leave, std::string_view escape);

}  // namespace vh
