// The classic locale of the LLVM library: one record for every name it accepts, has_facet and
// use_facet over the six ids, an app-made id, and the facets' answers.
#include <stdio.h>
#include <string.h>

#include <locale>
#include <stdexcept>
#include <string>

static const char *yes(bool b) { return b ? "yes" : "no"; }

static void names() {
    std::locale a, b("C"), c("POSIX"), d("");
    std::locale e(a);
    printf("C, POSIX, empty name and a copy share the record: %s\n",
           yes(a.__locale_ == b.__locale_ && b.__locale_ == c.__locale_ && c.__locale_ == d.__locale_ &&
               d.__locale_ == e.__locale_));
    const unsigned *record = static_cast<const unsigned *>(a.__locale_);
    printf("record: %u \"%s\"\n", record[0], reinterpret_cast<const char *>(record[1]));
    try {
        std::locale n(static_cast<const char *>(0));
        printf("NULL name did not throw\n");
    } catch (const std::runtime_error &x) {
        printf("NULL name: runtime_error %s\n", x.what());
    }
}

static std::locale::id own_id;

static void facets() {
    std::locale l;
    printf("has_facet before use: ctype<char> %d, ctype<wchar_t> %d, numpunct %d %d, codecvt %d, collate %d\n",
           std::has_facet<std::ctype<char> >(l), std::has_facet<std::ctype<wchar_t> >(l),
           std::has_facet<std::numpunct<char> >(l), std::has_facet<std::numpunct<wchar_t> >(l),
           std::has_facet<std::codecvt<char, char, mbstate_t> >(l), std::has_facet<std::collate<char> >(l));
    printf("has_facet of an app-made id: %d\n", l.has_facet(own_id));
    const std::ctype<char> &ct = std::use_facet<std::ctype<char> >(l);
    printf("use_facet twice gives one facet: %s\n", yes(&ct == &std::use_facet<std::ctype<char> >(std::locale())));
    try {
        l.use_facet(own_id);
        printf("app-made id did not throw\n");
    } catch (const std::bad_cast &) {
        printf("use_facet of an app-made id: bad_cast\n");
    }
    printf("ctype<char> bits of 'a': 0x%X, of 0x80: 0x%X, is(alpha|lower) %d, is(digit) %d\n", ct.table()[(unsigned char)'a'],
           ct.table()[0x80], ct.is(std::ctype_base::alpha | std::ctype_base::lower, 'a'),
           ct.is(std::ctype_base::digit, 'a'));
    char text[] = "abc\xe9Z";
    ct.toupper(text, text + 5);
    printf("toupper: %c%c%c 0x%02X %c, single %c, tolower %c, widen %c, narrow %c\n", text[0], text[1], text[2],
           (unsigned char)text[3], text[4], ct.toupper('q'), ct.tolower('Q'), ct.widen('w'), ct.narrow('n', '?'));

    const std::ctype<wchar_t> &wt = std::use_facet<std::ctype<wchar_t> >(l);
    const char bytes[] = {'\xff', '\x80', 'a'};
    wchar_t wide[3];
    wt.widen(bytes, bytes + 3, wide);
    printf("wide widen 0xFF %d, 0x80 0x%X, range %d 0x%X 0x%X\n", (int)wt.widen('\xff'), (unsigned)wt.widen('\x80'),
           (int)wide[0], (unsigned)wide[1], (unsigned)wide[2]);
    printf("wide narrow 0x100 '%c', 0xFF 0x%02X, is(space, ' ') %d, is(alpha, 0xE9) %d, toupper %c\n",
           wt.narrow(0x100, '?'), (unsigned char)wt.narrow(0xFF, '?'), wt.is(std::ctype_base::space, L' '),
           wt.is(std::ctype_base::alpha, 0xE9), (char)wt.toupper(L'k'));
    const wchar_t scan[] = L"  x1";
    printf("wide scan_is(alpha) at %d\n", (int)(wt.scan_is(std::ctype_base::alpha, scan, scan + 4) - scan));

    const std::numpunct<char> &np = std::use_facet<std::numpunct<char> >(l);
    std::string t = np.truename(), f = np.falsename(), g = np.grouping();
    printf("numpunct: '%c' '%c' %s %s grouping size %lu\n", np.decimal_point(), np.thousands_sep(), t.c_str(),
           f.c_str(), g.size());
    const std::numpunct<wchar_t> &wp = std::use_facet<std::numpunct<wchar_t> >(l);
    std::wstring wtrue = wp.truename();
    printf("wide numpunct: '%c' '%c' truename size %lu, [3] %c\n", (char)wp.decimal_point(), (char)wp.thousands_sep(),
           wtrue.size(), (char)wtrue[3]);

    const std::collate<char> &co = std::use_facet<std::collate<char> >(l);
    const char abc[] = "abc", ab[] = "ab", hi[] = "\x80", a[] = "a", ff[] = "\xff";
    printf("collate hash abc 0x%lX, 0xFF 0x%lX\n", (unsigned long)co.hash(abc, abc + 3),
           (unsigned long)co.hash(ff, ff + 1));
    printf("collate compare ab abc %d, abc ab %d, abc abc %d, 0x80 a %d\n", co.compare(ab, ab + 2, abc, abc + 3),
           co.compare(abc, abc + 3, ab, ab + 2), co.compare(abc, abc + 3, abc, abc + 3), co.compare(hi, hi + 1, a, a + 1));
    std::string tr = co.transform(abc, abc + 3);
    printf("collate transform %s\n", tr.c_str());

    const std::codecvt<char, char, mbstate_t> &cv = std::use_facet<std::codecvt<char, char, mbstate_t> >(l);
    mbstate_t st;
    memset(&st, 0, sizeof st);
    const char *from_next = 0;
    char to[4], *to_next = 0;
    int r = cv.out(st, abc, abc + 3, from_next, to, to + 4, to_next);
    printf("codecvt out %d, from_next at 0 %s, to_next at 0 %s, encoding %d, always_noconv %d, max_length %d\n", r,
           yes(from_next == abc), yes(to_next == to), cv.encoding(), cv.always_noconv(), cv.max_length());
    printf("codecvt length 2 of 3: %d, end below from: %d\n", cv.length(st, abc, abc + 3, 2),
           cv.length(st, abc + 3, abc, 5));
}

int main() {
    names();
    facets();
    return 0;
}
