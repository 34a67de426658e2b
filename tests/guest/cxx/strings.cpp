// GNU strings shared with the app: reference counts read from the rep, the empty rep, capacities,
// compare, find and rfind, substr and its out_of_range, swap, clear, reserve, self-append, a size
// that would wrap, and std::wstring.
#include <stdexcept>
#include <stdio.h>
#include <string.h>
#include <string>

// Looks into the reference-counted representation behind GNU strings while it copies, changes,
// searches and cuts them. Rep mirrors the header directly in front of the characters, and rep()
// reaches it by stepping one Rep back from data(). A count of 0 means one owner, each further
// owner adds 1, and -1 marks a string that may not be shared because a writable reference to it is
// out. The code fits this layout only, not strings that keep short texts inside the object.
struct Rep {
    unsigned long length, capacity;
    int count;
};
static const Rep *rep(const std::string &s) { return reinterpret_cast<const Rep *>(s.data()) - 1; }
static const void *word(const std::string &s) { return s.data(); }
static const char *yes(bool b) { return b ? "yes" : "no"; }

static void counts() {
    std::string a, b(""), c("x");
    c = "";
    printf("empty strings share one rep: %s, fields %lu %lu %d\n", yes(word(a) == word(b) && word(b) == word(c)),
           rep(a)->length, rep(a)->capacity, rep(a)->count);
    std::string s("hello");
    printf("new: length %lu, capacity %lu, count %d\n", rep(s)->length, rep(s)->capacity, rep(s)->count);
    std::string t(s);
    printf("copy: same rep %s, count %d\n", yes(word(s) == word(t)), rep(s)->count);
    // A non-const operator[] gives out a reference, so t first moves to its own rep and is marked
    // -1, while s falls back to 0. A copy of t must then duplicate the text.
    t[0] = 'j';
    printf("write through operator[]: own rep %s, counts %d and %d, texts %s %s\n", yes(word(s) != word(t)),
           rep(t)->count, rep(s)->count, s.c_str(), t.c_str());
    std::string u(t);
    printf("copy of a leaked string: new rep %s, count %d, capacity %lu\n", yes(word(u) != word(t)), rep(u)->count,
           rep(u)->capacity);
    std::string v("swap");
    // Swapping invalidates such references, so the rep that v receives is sharable again, with
    // count 0.
    t.swap(v);
    printf("swap of a leaked string: count %d, text %s\n", rep(v)->count, v.c_str());
    std::string shared(s);
    const void *before = word(shared);
    // The characters still belong to s as well, so clear leaves the joint rep unchanged and gives
    // up its share.
    shared.clear();
    printf("clear of a shared string: new rep %s, not the empty rep %s, capacity %lu, source count %d\n",
           yes(word(shared) != before), yes(word(shared) != word(a)), rep(shared)->capacity, rep(s)->count);
    before = word(u);
    u.clear();
    printf("clear of a private string: same rep %s, length %lu\n", yes(word(u) == before), u.size());
}

static void capacities() {
    char buf[5000];
    memset(buf, 'a', sizeof buf);
    std::string big(buf, sizeof buf);
    printf("5000 bytes: capacity %lu\n", rep(big)->capacity);
    std::string ten("0123456789");
    // Growth past the capacity at least doubles it: 11 is needed, 20 is reserved.
    ten += 'x';
    printf("10 + 1: capacity %lu, %s\n", rep(ten)->capacity, ten.c_str());
    std::string r("abc");
    r.reserve(100);
    printf("reserve(100): capacity %lu\n", rep(r)->capacity);
    r.reserve(0);
    printf("reserve(0): capacity %lu, %s\n", rep(r)->capacity, r.c_str());
    std::string self("ab");
    // The source is the string's own buffer, which growth may replace: ab, abab, then abababab.
    self += self;
    self.append(self);
    printf("self-append: %s\n", self.c_str());
    try {
        self.append(0xFFFFFFF0ul, 'z');
        printf("huge append returned\n");
    } catch (std::length_error &e) {
        printf("huge append: length_error %s, string intact %s\n", e.what(), self.c_str());
    }
    std::string filled(3, 'q');
    // The text goes from qqq to qqqrr, then qXYZrr, and ends as XYZrr.
    filled.resize(5, 'r');
    filled.replace(1, 2, "XYZ");
    filled.erase(0, 1);
    printf("fill, resize, replace, erase: %s\n", filled.c_str());
}

static void compares() {
    struct {
        const char *a, *b;
    } cases[] = {{"abc", "abd"}, {"b", "a"}, {"abc", "ab"}, {"\xff", "\x01"}, {"same", "same"}};
    for (auto &c : cases) {
        std::string a(c.a), b(c.b);
        // Bytes compare as unsigned, so ff is above 01; both print by name because they are no
        // readable text.
        printf("compare %s %s: %d, with C string %d\n", c.a[0] < 0 ? "ff" : c.a, c.b[0] == 1 ? "01" : c.b, a.compare(b),
               a.compare(c.b));
    }
    std::string hay("abcabc");
    printf("compare(1, 2, \"bc\"): %d\n", hay.compare(1, 2, "bc"));
    struct {
        const char *needle;
        unsigned long pos;
    } finds[] = {{"bc", 0}, {"bc", 2}, {"", 6}, {"", 7}, {"x", 0}, {"abcabcd", 0}};
    // npos prints as -1 through the cast to long. An empty needle is found at 6, the size, but not
    // at 7.
    for (auto &f : finds)
        printf("find(\"%s\", %lu): %ld\n", f.needle, f.pos, (long)hay.find(f.needle, f.pos));
    printf("find('c', 3): %ld, find(string): %ld\n", (long)hay.find('c', 3), (long)hay.find(std::string("ca")));
    // The position limits where a match may start, so with 3 the match at 4 is passed over for the
    // one at 1.
    printf("rfind(\"bc\"): %ld, rfind(\"bc\", 3): %ld, rfind(\"\"): %ld, rfind('a'): %ld\n", (long)hay.rfind("bc"),
           (long)hay.rfind("bc", 3), (long)hay.rfind(""), (long)hay.rfind('a'));
    printf("find_first_of: %ld, find_last_of: %ld, find_first_not_of: %ld\n", (long)hay.find_first_of("xc", 0, 2),
           (long)hay.find_last_of("ab"), (long)hay.find_first_not_of("ab", 0, 2));
}

static void substrs() {
    std::string s("hello");
    std::string mid = s.substr(1, 3), end = s.substr(5);
    printf("substr(1, 3): %s, substr(size): '%s'\n", mid.c_str(), end.c_str());
    try {
        std::string bad = s.substr(6);
    } catch (std::out_of_range &e) {
        printf("substr(size + 1): out_of_range %s\n", e.what());
    }
    try {
        // out_of_range derives from logic_error, so this handler catches it.
        s.erase(9);
    } catch (std::logic_error &e) {
        printf("erase past the end: logic_error %s\n", e.what());
    }
    try {
        std::string part(s, 7, 1);
    } catch (std::exception &e) {
        printf("substring constructor: exception %s\n", e.what());
    }
    try {
        std::string none((const char *)0);
    } catch (std::logic_error &e) {
        printf("null C string: %s\n", e.what());
    }
    printf("after the throws: %s\n", s.c_str());
}

static void wide() {
    std::wstring w(L"w\u00e9de");
    std::wstring copy(w);
    // Three longs back lies the same header; copy shares the rep, so the count is 1 until the
    // append separates them.
    const unsigned long *wrep = reinterpret_cast<const unsigned long *>(w.data()) - 3;
    printf("wstring: size %lu, capacity %lu, count %d\n", w.size(), wrep[1], (int)wrep[2]);
    copy.append(L"!!", 2);
    printf("append: size %lu, find(L'!'): %ld, rfind(L'd'): %ld\n", copy.size(), (long)copy.find(L'!', 0),
           (long)copy.rfind(L'd', std::wstring::npos));
    printf("compare: %d %d %d\n", w.compare(L"w\u00e9de"), w.compare(L"x"), w.compare(L"w"));
}

int main() {
    counts();
    capacities();
    compares();
    substrs();
    wide();
    return 0;
}
