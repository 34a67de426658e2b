// std::__1::cout and stream input and output: padding with widths, fills and flags, bools and
// doubles, the int extractor over the app's own stream buffers, read, put with a failing
// overflow, the NULL-buffer stream and a cycle of tied streams.
#include <stdio.h>
#include <string.h>

#include <iostream>
#include <string>

#define SAY(...) (printf(__VA_ARGS__), fflush(stdout))
using std::cout;
using std::endl;
using std::ios;

// A get area over a text; the default underflow answers EOF once it is used up.
struct TextBuf : public std::streambuf {
    char text[64];
    explicit TextBuf(const char *s) {
        strcpy(text, s);
        setg(text, text, text + strlen(text));
    }
    const char *rest() const { return gptr(); }
};

// No get area: underflow hands out one character at a time, so every byte takes a virtual call.
struct DripBuf : public std::streambuf {
    const char *p;
    char one;
    int underflows;
    explicit DripBuf(const char *s) : p(s), underflows(0) {}
    int_type underflow() {
        underflows++;
        if (!*p) return -1;
        one = *p++;
        setg(&one, &one, &one + 1);
        return (unsigned char)one;
    }
};

// A put area of 8 bytes whose overflow refuses.
struct FixedBuf : public std::streambuf {
    char area[8];
    FixedBuf() { setp(area, area + sizeof area); }
    size_t used() const { return pptr() - pbase(); }
    void empty() { setp(area, area); }
};

static void padding() {
    SAY("fill before any padded output: %d\n", cout.__fill_);
    cout.width(6);
    cout << 42 << endl;
    SAY("fill after it: %d, width %d\n", cout.__fill_, (int)cout.width());
    cout.fill('*');
    cout.width(6);
    cout << 42 << "|";
    cout.setf(ios::left, ios::adjustfield);
    cout.width(6);
    cout << 42 << "|";
    cout.setf(ios::internal, ios::adjustfield);
    cout.setf(ios::showpos);
    cout.width(6);
    cout << 42 << "|" << endl;
    cout.unsetf(ios::showpos);
    cout.setf(ios::hex | ios::showbase);
    cout.unsetf(ios::dec);
    cout.width(14);
    cout << -42 << "|" << 0 << "|" << 255u << "|" << endl;
    cout.setf(ios::uppercase);
    cout << 255 << "|";
    cout.unsetf(ios::uppercase);
    cout.setf(ios::oct, ios::basefield);
    cout << 8 << "|" << 0 << endl;
    cout.setf(ios::dec, ios::basefield);
    cout.unsetf(ios::showbase);
    cout.setf(ios::right, ios::adjustfield);
    cout.setf(ios::showpos);
    cout << 5u << "|" << 5 << "|" << -5ll << "|" << 9000000000ll << endl;
    cout.unsetf(ios::showpos);
    cout.fill(' ');
}

static void bools_and_doubles() {
    cout << true << "|" << false << "|";
    cout.setf(ios::boolalpha);
    cout.width(8);
    cout << true;
    int kept = (int)cout.width();
    cout << "| width after boolalpha ";
    cout << kept << endl;
    cout.width(0);
    cout.unsetf(ios::boolalpha);
    cout << 3.14159265 << "|";
    cout.precision(-1);
    cout << 2.0 / 3 << "|";
    cout.precision(3);
    cout.setf(ios::fixed, ios::floatfield);
    cout << 2.5 << "|";
    cout.setf(ios::scientific, ios::floatfield);
    cout << 1234.5 << "|";
    cout.setf(ios::uppercase);
    cout << 1234.5 << "|";
    cout.unsetf(ios::uppercase);
    cout.setf(ios::fixed | ios::scientific, ios::floatfield);
    cout << 1.0 << "|";
    cout.unsetf(ios::floatfield);
    cout.precision(6);
    cout.setf(ios::showpoint | ios::showpos);
    cout.width(10);
    cout << 1.5 << "|" << endl;
    cout.unsetf(ios::showpoint | ios::showpos);
}

static void extract_one(const char *text, ios::fmtflags base) {
    TextBuf buf(text);
    std::istream is(&buf);
    if (base != ios::dec) is.setf(base, ios::basefield);
    int v = 1234;
    is >> v;
    SAY("'%s': v = %d, state%s%s%s, left '%s'\n", text, v, is.rdstate() ? "" : " good",
        is.rdstate() & ios::failbit ? " fail" : "", is.rdstate() & ios::eofbit ? " eof" : "", buf.rest());
}

static void extraction() {
    extract_one("  -12abc", ios::dec);
    extract_one("12ab ", 0);
    extract_one("0x1F ", 0);
    extract_one("017 ", 0);
    extract_one("0x ", 0);
    extract_one("99999999999 ", 0);
    extract_one("-99999999999 ", 0);
    extract_one("7", 0);
    extract_one("", 0);
    extract_one("ff ", ios::hex);
    extract_one("0x1g", ios::hex);
    extract_one("019", ios::oct);
    extract_one("+5-", 0);
    DripBuf drip("  42 rest");
    std::istream ds(&drip);
    int a = 0;
    ds >> a;
    SAY("through an app underflow: %d, state %u, underflows %d\n", a, ds.rdstate(), drip.underflows);

    TextBuf four("abcd");
    std::istream rs(&four);
    char got[16] = {0};
    rs.read(got, 10);
    SAY("read(s, 10) of 4 bytes: gcount %d, '%s', fail %d, eof %d\n", (int)rs.gcount(), got,
        (rs.rdstate() & ios::failbit) != 0, (rs.rdstate() & ios::eofbit) != 0);
    TextBuf empty("");
    SAY("default xsgetn on an empty area: %d, uflow %d\n", (int)empty.sgetn(got, 4), empty.sbumpc());

    std::istream none(0);
    none.clear();
    SAY("stream without a buffer: state %u after clear(0)\n", none.rdstate());
}

static void buffers() {
    FixedBuf fixed;
    std::streambuf *old = cout.rdbuf(&fixed);
    cout << 12345 << "6789";
    std::ios::iostate after = cout.rdstate();
    cout.rdbuf(old);
    SAY("into an app put area: '%.*s', short write gives bad %d fail %d\n", (int)fixed.used(), fixed.area,
        (after & ios::badbit) != 0, (after & ios::failbit) != 0);
    FixedBuf full;
    full.empty();
    old = cout.rdbuf(&full);
    cout.put('x');
    after = cout.rdstate();
    cout.rdbuf(old);
    SAY("put with a failing overflow: bad %d\n", (after & ios::badbit) != 0);
    cout.tie(&cout);
    cout << "a stream tied to itself still prints" << endl;
    cout.tie(0);
    TextBuf in("5");
    std::istream is(&in);
    is.tie(&cout);
    cout << "tied output before input, ";
    int v;
    is >> v;
    SAY("read %d\n", v);
    SAY("getloc gives the classic record: %s\n", cout.getloc().__locale_ == std::locale().__locale_ ? "yes" : "no");
}

int main() {
    padding();
    bools_and_doubles();
    extraction();
    buffers();
    return 0;
}
