// The classic locale: the names it accepts, the ones that throw, facet ids and the narrow and
// wide character facets.
#include <locale>
#include <stdexcept>
#include <stdio.h>

// Asks for locales by name, then queries the facets of the default one. named prints either
// whether the result shares the classic implementation or the runtime_error that refused the name;
// the global locale is not changed here, so a default-constructed std::locale stands for the
// classic one. main then takes references to the narrow and wide facets from a single loc, which
// has to outlive them. A null name is printed as NULL without quotes.
static void named(const char *name) {
    try {
        std::locale loc(name);
        std::locale classic;
        printf("locale(%s%s%s): same implementation %s\n", name ? "\"" : "", name ? name : "NULL", name ? "\"" : "",
               loc == classic ? "yes" : "no");
    } catch (const std::runtime_error &e) {
        printf("locale(%s%s%s): runtime_error %s\n", name ? "\"" : "", name ? name : "NULL", name ? "\"" : "",
               e.what());
    }
}

int main() {
    named("C");
    named("POSIX");
    // An empty name asks for the locale the environment selects, so this result depends on how the
    // program is run.
    named("");
    named("en_US");
    // Names are case-sensitive, so this is not the classic "C".
    named("c");
    named(0);

    // An id gets its index on the first _M_id() call and keeps it, so the repeated call must give
    // the same number. They are static because the index has to start at zero, which the
    // constructor does not see to.
    static std::locale::id a, b;
    unsigned long ia = a._M_id(), ib = b._M_id();
    printf("ids: %lu %lu, again %lu, numpunct<wchar_t> %lu\n", ia, ib, a._M_id(), std::numpunct<wchar_t>::id._M_id());

    std::locale loc;
    const std::ctype<char> &ct = std::use_facet<std::ctype<char> >(loc);
    // The range form changes the characters in place. The end pointer excludes the terminator, and
    // the space and digit stay as they are: "MIXED 9".
    char range[] = "MiXed 9";
    ct.toupper(range, range + 7);
    // The cast to unsigned char keeps 0xE9 from being sign-extended to a negative int in the hex
    // output.
    printf("narrow: toupper a %c, tolower Q %c, 0xE9 -> 0x%02X, range %s, is alpha a %d, is digit 7 %d, widen %c\n",
           ct.toupper('a'), ct.tolower('Q'), (unsigned char)ct.toupper('\xE9'), range, ct.is(std::ctype_base::alpha, 'a'),
           ct.is(std::ctype_base::digit, '7'), ct.widen('w'));
    printf("narrow facet is the same object each time: %s\n", &ct == &std::use_facet<std::ctype<char> >(loc) ? "yes" : "no");

    const std::ctype<wchar_t> &wt = std::use_facet<std::ctype<wchar_t> >(loc);
    wchar_t text[] = L"a1 ";
    // U+00E9, U+00DF and U+0130 lie outside ASCII; the plain a is there for comparison.
    printf("wide: toupper U+00E9 U+%04X, U+00DF U+%04X, tolower U+0130 U+%04X, toupper a U+%04X\n",
           (unsigned)wt.toupper(L'\u00E9'), (unsigned)wt.toupper(L'\u00DF'), (unsigned)wt.tolower(L'\u0130'),
           (unsigned)wt.toupper(L'a'));
    // The second argument of narrow is what comes back when the character has no narrow form.
    printf("wide: narrow U+00E9 '%c', narrow b '%c', is alpha U+00E9 %d, is alpha a %d, widen x U+%04X\n",
           wt.narrow(L'\u00E9', '?'), wt.narrow(L'b', '?'), wt.is(std::ctype_base::alpha, L'\u00E9'),
           wt.is(std::ctype_base::alpha, L'a'), (unsigned)wt.widen('x'));
    // In "a1 " the first character that is not a letter is at index 1. An empty range has nothing
    // to find and gives back its end, here text itself.
    printf("wide: scan_not alpha over a1 at %d, over the empty range at end %s\n",
           (int)(wt.scan_not(std::ctype_base::alpha, text, text + 3) - text),
           wt.scan_not(std::ctype_base::alpha, text, text) == text ? "yes" : "no");
    // The numpunct<wchar_t> facet sits in the classic locale's facet array under its id.
    const void *const *facets = ((const void *const *const *)loc._M_implementation())[1];
    const std::numpunct<wchar_t> *np = (const std::numpunct<wchar_t> *)facets[std::numpunct<wchar_t>::id._M_id()];
    // truename is "true", four units, which is why indexes 0 to 3 can be printed below.
    std::wstring yes = np->truename(), no = np->falsename();
    printf("numpunct<wchar_t>: decimal %c, thousands %c, grouping size %lu, truename %lu units %c%c%c%c, falsename %lu\n",
           (char)np->decimal_point(), (char)np->thousands_sep(), np->grouping().size(), yes.size(), (char)yes.data()[0],
           (char)yes.data()[1], (char)yes.data()[2], (char)yes.data()[3], no.size());
    return 0;
}
