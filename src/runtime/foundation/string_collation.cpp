// The localized comparison: ICU's collator for the device's one locale, en_US. Kept apart from the
// locale-free comparison and search, which need only ICU's common library.
#include <unicode/coll.h>

#include <memory>

#include "runtime/foundation/string_search.h"
#include "runtime/foundation/string_text.h"

namespace vh {

int ns_string_localized_compare(std::string_view a, std::string_view b, uint32_t options) {
  const std::string_view original_a = a, original_b = b;
  std::string fa, fb;
  if (options & (kNsDiacriticInsensitive | kNsWidthInsensitive)) {
    fa = ns_text_fold(a, options), fb = ns_text_fold(b, options);
    a = fa, b = fb;
  }
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("en", "US"), err));
  if (U_FAILURE(err) || !collator) return ns_string_compare(a, b, options & ~kNsForcedOrdering);
  collator->setStrength((options & kNsCaseInsensitive) ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
  collator->setAttribute(UCOL_NUMERIC_COLLATION, (options & kNsNumeric) ? UCOL_ON : UCOL_OFF, err);
  const std::u16string x = ns_utf16_units(a), y = ns_utf16_units(b);
  UCollationResult r = collator->compare(icu::UnicodeString(x.data(), int32_t(x.size())),
                                         icu::UnicodeString(y.data(), int32_t(y.size())), err);
  if (r == UCOL_EQUAL && (options & kNsForcedOrdering) && U_SUCCESS(err)) {
    // Texts alike under the options take the locale's full order of the texts as given (case,
    // accents and widths: "a" before "A"), then their units.
    const std::u16string p = ns_utf16_units(original_a), q = ns_utf16_units(original_b);
    collator->setStrength(icu::Collator::TERTIARY);
    r = collator->compare(icu::UnicodeString(p.data(), int32_t(p.size())),
                          icu::UnicodeString(q.data(), int32_t(q.size())), err);
    if (r == UCOL_EQUAL) return ns_string_compare(original_a, original_b, 0);
  }
  if (U_FAILURE(err)) return ns_string_compare(a, b, 0);
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace vh
