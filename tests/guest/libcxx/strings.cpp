// LLVM short strings shared with the app's inline code: the move from the short to the long form
// and back, capacities, self-assignment and self-append, searches, compares, erase at and past
// the end, __grow_by, the wide form and the length checks that come before any allocation.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <stdexcept>
#include <string>

struct Words {
    unsigned long w0, w1, w2;
};
template <class S>
static const Words &words(const S &s) { return *reinterpret_cast<const Words *>(&s); }
static const char *yes(bool b) { return b ? "yes" : "no"; }

static void forms() {
    std::string s("0123456789");
    printf("10 chars: long %s, capacity %lu, byte0 %u\n", yes(s.__is_long()), s.capacity(),
           (unsigned)*reinterpret_cast<const unsigned char *>(&s));
    s.push_back('a');
    printf("11th char: long %s, capacity %lu, word %lu, size %lu, %s\n", yes(s.__is_long()), s.capacity(),
           words(s).w0, s.size(), s.c_str());
    std::string t("abcdefghijk");
    printf("11-char constructor: capacity %lu, word %lu, terminator %d\n", t.capacity(), words(t).w0, t.c_str()[11]);
    std::string r("abcdefghijklmnopqrstu");
    r.erase(5);
    unsigned long buf = words(r).w2;
    r.reserve(0);
    void *next = malloc(32);
    printf("reserve(0) on 5 of capacity 31: long %s, capacity %lu, %s, buffer freed %s\n", yes(r.__is_long()),
           r.capacity(), r.c_str(), yes((unsigned long)next == buf));
    free(next);
    std::string q("abcdefghijklmnop");
    unsigned long before = words(q).w2;
    q.reserve(20);
    printf("reserve(20) at capacity 31: same buffer %s, capacity %lu\n", yes(words(q).w2 == before), q.capacity());
    q.reserve(100);
    printf("reserve(100): capacity %lu, %s\n", q.capacity(), q.c_str());
    std::string self("abc");
    std::string &alias = self;
    self = alias;
    printf("self-assignment: %s\n", self.c_str());
    self.append(self.data(), self.size());
    self += self;
    printf("self-append twice: %s, size %lu\n", self.c_str(), self.size());
    std::string in("0123456789");
    in.insert(5, in.c_str() + 7);
    printf("self-insert: %s\n", in.c_str());
}

static void members() {
    std::string s("hello");
    s.append(3, '!');
    s.insert(0, ">> ");
    s.replace(3, 5, "HELLO");
    printf("append fill, insert, replace: %s\n", s.c_str());
    s.assign("xyz");
    s.resize(6, '.');
    printf("assign, resize up: %s\n", s.c_str());
    s.resize(2);
    printf("resize down: %s size %lu\n", s.c_str(), s.size());
    std::string src("0123456789ABCDEF");
    std::string sub(src, 4, 6);
    std::string tail(src, 12);
    s.assign(src, 10, 100);
    printf("substring constructors %s %s, assign(str, 10, 100) %s\n", sub.c_str(), tail.c_str(), s.c_str());
    std::string copy(src);
    std::string shortcopy(sub);
    printf("copies %s (own buffer %s) %s\n", copy.c_str(), yes(copy.data() != src.data()), shortcopy.c_str());
    s = 'Q';
    printf("operator=(char): %s\n", s.c_str());
    std::string it("ac");
    std::string::const_iterator at = {it.data() + 1};
    std::string::iterator p = it.insert(at, 'b');
    printf("insert(iterator): %s, returned points at %c\n", it.c_str(), *p.__i);
    std::string g("abcdefghij");
    g.__grow_by(10, 5, 10, 3, 2, 4);
    printf("__grow_by: long %s, word %lu, kept %.3s, moved %.5s, word 1 untouched 0x%08lX\n", yes(g.__is_long()),
           words(g).w0, g.data(), g.data() + 7, words(g).w1);
}

static void searches() {
    std::string s("abcabc");
    struct {
        const char *what;
        unsigned long got;
    } rows[] = {
        {"find('c')", s.find('c')},
        {"find('c', 3)", s.find('c', 3)},
        {"find('z')", s.find('z')},
        {"find(0x163) low byte c", s.find((char)0x63)},
        {"find(\"bc\", 2)", s.find("bc", 2)},
        {"find(\"\", 6)", s.find("", 6)},
        {"find(\"\", 7)", s.find("", 7)},
        {"find_first_of(\"xc\", 0, 2)", s.find_first_of("xc", 0, 2)},
        {"find_first_of(s, 0, 0)", s.find_first_of("abc", 0, 0)},
        {"rfind('a')", s.rfind('a')},
        {"rfind('a', 2)", s.rfind('a', 2)},
        {"rfind on empty", std::string().rfind('a')},
    };
    for (auto &r : rows) printf("%s = %ld\n", r.what, (long)r.got);
    std::string hi("\x80");
    struct {
        const char *what;
        int got;
    } cmp[] = {
        {"abcd vs abc", std::string("abcd").compare("abc")},
        {"abc vs abcd", std::string("abc").compare("abcd")},
        {"abc vs abc", std::string("abc").compare("abc")},
        {"0x80 vs a", hi.compare("a")},
        {"abd vs abc", std::string("abd").compare("abc")},
        {"substr(1, 2) bc vs bc", s.compare(1, 2, "bc")},
        {"substr(4, 9) bc vs bd", s.compare(4, 9, "bd")},
    };
    for (auto &c : cmp) printf("compare %s = %d\n", c.what, c.got);
}

static void errors() {
    std::string s("abc");
    s.erase(3, 1);
    printf("erase(size): %s\n", s.c_str());
    try {
        s.erase(4, 1);
        printf("erase(size + 1) did not throw\n");
    } catch (const std::out_of_range &e) {
        printf("erase(size + 1): out_of_range %s, string %s\n", e.what(), s.c_str());
    }
    try {
        std::string t(s, 9);
        printf("substring past the end did not throw\n");
    } catch (const std::out_of_range &e) {
        printf("substring constructor past the end: out_of_range %s\n", e.what());
    }
    // An allocation of that size would end the run with the heap's exhaustion text instead.
    try {
        std::string big(0x7FFFFFF0ul, 'x');
        printf("__init(0x7FFFFFF0, c) did not throw\n");
    } catch (const std::length_error &e) {
        printf("__init(0x7FFFFFF0, c): length_error %s\n", e.what());
    }
    try {
        s.append(0x7FFFFFF0ul, 'x');
    } catch (const std::length_error &e) {
        printf("append(0x7FFFFFF0, c): length_error %s, string %s\n", e.what(), s.c_str());
    }
    try {
        s.reserve(0x7FFFFFF0ul);
    } catch (const std::length_error &e) {
        printf("reserve(0x7FFFFFF0): length_error %s\n", e.what());
    }
}

static void wide() {
    std::wstring w(L"a");
    printf("wide 1 char: long %s, capacity %lu\n", yes(w.__is_long()), w.capacity());
    w.push_back(L'b');
    printf("wide 2nd char: long %s, capacity %lu, word %lu, size %lu\n", yes(w.__is_long()), w.capacity(),
           words(w).w0, w.size());
    w.append(L"cdefg");
    printf("wide append: size %lu, capacity %lu, [6] %c, terminator %d\n", w.size(), w.capacity(), (char)w[6],
           (int)w.c_str()[7]);
    w.reserve(0);
    printf("wide reserve(0) of 7: capacity %lu\n", w.capacity());
    std::wstring x(L"b");
    x.reserve(0);
    printf("wide short reserve(0): long %s\n", yes(x.__is_long()));
    const wchar_t neg[] = {(wchar_t)0xFFFFFFFF, 0};
    const wchar_t one[] = {1, 0};
    printf("wide 0xFFFFFFFF vs 1: %d, find(L'c') %ld, rfind(L'a') %ld\n", std::wstring(neg).compare(one),
           (long)w.find(L'c'), (long)w.rfind(L'a'));
    w.erase(1, 3);
    w.insert(0, L"<");
    w.replace(1, 1, L"AA");
    w.assign(L"done");
    printf("wide erase, insert, replace, assign: size %lu, [0] %c\n", w.size(), (char)w[0]);
    std::wstring sub(w, 1, 2);
    std::wstring fill(3, L'z');
    printf("wide substring %c%c size %lu, fill size %lu\n", (char)sub[0], (char)sub[1], sub.size(), fill.size());
}

int main() {
    forms();
    members();
    searches();
    errors();
    wide();
    return 0;
}
