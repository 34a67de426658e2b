// GNU iostreams: std::cout in order with printf, std::cerr, the inserters with widths, fills,
// bases and precisions, the extractors over istringstream, get, peek, getline, seekg and tellg,
// the string streams' positions, and a stream over the program's own streambuf.
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdio.h>
#include <string.h>
#include <string>

// Runs small stream cases and prints what each one left behind, such as the collected text, the
// value read and the state letters. main starts with the standard streams, goes on to inserters,
// extractors and string streams, and ends with streams over the buffer classes defined below.
// out_case hands a lambda a new ostringstream, while in_case and in_bits parse one text into one
// variable. The state text lives in a static array that the next call overwrites, so one printf
// can show the state of one stream only.
static const char *bits(const std::ios &s) {
    static char out[16];
    // fail() is true for badbit as well as failbit, so a bad stream prints as "bf" and a failed
    // one as "f".
    snprintf(out, sizeof out, "%s%s%s", s.bad() ? "b" : "", s.fail() ? "f" : "", s.eof() ? "e" : "");
    if (!out[0]) strcpy(out, "good");
    return out;
}

// Prints one case: its label and the text the ostringstream collected.
template <class F> static void out_case(const char *label, F f) {
    std::ostringstream os;
    f(os);
    printf("%s: [%s] %s\n", label, os.str().c_str(), bits(os));
}

// Both libraries leave unfinished lines for the other here, so the order holds only while
// std::cout stays synchronized with stdio, which is the default.
static void console() {
    printf("printf 1\n");
    std::cout << "cout 2" << std::endl;
    printf("printf 3, ");
    std::cout << "cout 4 " << 42 << '\n';
    std::cout << "cout 5, ";
    printf("printf 6\n");
    std::cerr << "cerr at once " << -7 << std::endl;
    std::cout << std::flush;
}

static void inserters() {
    out_case("int -1 hex", [](std::ostream &o) { o << std::hex << -1; });
    out_case("short -1 hex", [](std::ostream &o) { o << std::hex << (short)-1; });
    out_case("long long -1 hex", [](std::ostream &o) { o << std::hex << -1LL; });
    out_case("0 hex showbase", [](std::ostream &o) { o << std::hex << std::showbase << 0; });
    out_case("255 hex showbase", [](std::ostream &o) { o << std::hex << std::showbase << 255; });
    out_case("255 hex showbase uppercase", [](std::ostream &o) { o << std::hex << std::showbase << std::uppercase << 255; });
    out_case("8 oct showbase", [](std::ostream &o) { o << std::oct << std::showbase << 8; });
    // showpos acts on signed values only: 5u stays 5, while true in the next case goes out as a
    // signed number, +1.
    out_case("unsigned 5 showpos", [](std::ostream &o) { o << std::showpos << 5u; });
    out_case("true showpos", [](std::ostream &o) { o << std::showpos << true; });
    out_case("boolalpha", [](std::ostream &o) { o << std::boolalpha << true << ' ' << false; });
    // internal puts the fill between sign and digits: -....5, two characters and four dots.
    out_case("-5 width 6 fill . internal", [](std::ostream &o) { o << std::setfill('.') << std::internal << std::setw(6) << -5; });
    out_case("-5 width 6 fill . left", [](std::ostream &o) { o << std::setfill('.') << std::left << std::setw(6) << -5 << '|'; });
    out_case("width reset after longer text", [](std::ostream &o) {
        o << std::setw(2) << 12345;
        o << "," << o.width();
    });
    out_case("string width 5", [](std::ostream &o) { o << std::setw(5) << std::string("ab") << "|" << std::setw(3) << 'c'; });
    out_case("0.1 default", [](std::ostream &o) { o << 0.1; });
    out_case("0.1 fixed", [](std::ostream &o) { o << std::fixed << 0.1; });
    out_case("0.1 fixed|scientific (the C library's %a)", [](std::ostream &o) {
        char c[32];
        snprintf(c, sizeof c, "%a", 0.1);
        o << std::hexfloat << 0.1 << " printf " << c;
    });
    out_case("1e-5 scientific precision 2 uppercase", [](std::ostream &o) {
        o << std::scientific << std::uppercase << std::setprecision(2) << 1e-5;
    });
    out_case("float 2.5f, long double", [](std::ostream &o) { o << 2.5f << ' ' << (long double)1.0 / 3; });
    // The GNU inserter sets badbit for a null char pointer instead of reading it, so "b" is
    // dropped and the case shows [a] bf.
    out_case("NULL C string", [](std::ostream &o) { o << "a" << (const char *)0 << "b"; });
    out_case("pointer", [](std::ostream &o) { o << (const void *)0x1234 << ' ' << (const void *)0; });
    out_case("long and unsigned long long", [](std::ostream &o) { o << -3L << ' ' << 18446744073709551615ULL; });
    out_case("put and write", [](std::ostream &o) {
        // put and write are unformatted and leave the width alone, so it is still 5 when the comma
        // arrives and pads that with four blanks.
        o.width(5);
        o.put('x').write("yzw", 2);
        o << "," << o.width();
    });
    std::ostringstream failed;
    failed.setstate(std::ios::failbit);
    failed << "dropped";
    failed.clear();
    failed << "kept";
    printf("write with failbit set: [%s] %s\n", failed.str().c_str(), bits(failed));
}

template <class T> static void in_case(const char *label, const char *text) {
    std::istringstream is(text);
    // 77 is none of the values in the texts, so it shows when an extractor left the variable
    // untouched.
    T v = T(77);
    is >> v;
    std::string rest;
    // A failed or ended extraction would stop getline too, so the state is dropped first; the null
    // delimiter lets newlines into rest.
    is.clear();
    std::getline(is, rest, '\0');
    std::ostringstream shown;
    shown.precision(17);
    shown << v;
    printf("%s: value %s, rest [%s]\n", label, shown.str().c_str(), rest.c_str());
}

template <class T> static void in_bits(const char *label, const char *text) {
    std::istringstream is(text);
    T v = T(77);
    is >> v;
    std::ostringstream shown;
    shown << v;
    printf("%s: value %s, %s\n", label, shown.str().c_str(), bits(is));
}

static void extractors() {
    in_case<int>("0x1A into int", "0x1A");
    in_case<int>("+-5 into int", "+-5");
    // in_case clears the state before it prints, so the failure itself needs this second run.
    in_bits<int>("+-5 bits", "+-5");
    // A minus sign is accepted for unsigned and the value wraps to 4294967295. The next two texts
    // are one above the largest unsigned and the largest int.
    in_bits<unsigned>("-1 into unsigned", "-1");
    in_bits<unsigned>("4294967296 into unsigned", "4294967296");
    in_bits<int>("2147483648 into int", "2147483648");
    in_bits<long long>("-9223372036854775808 into long long", "-9223372036854775808");
    in_case<double>("1.2.3 into double", "1.2.3");
    in_bits<double>("1e into double", "1e");
    in_bits<double>("1e400 into double", "1e400");
    in_bits<double>("-1e-400 into double", "-1e-400");
    // The blank stops the number before the end of the text, so eofbit stays clear.
    in_bits<double>(".5 into double", ".5 ");
    in_bits<float>("0.1 into float", "0.1");
    // Skipping blanks already hits the end, so no conversion runs and v keeps 77.
    in_bits<int>("empty into int", "");
    in_bits<int>("vertical tab before 5", "\v5");

    std::istringstream words("  abc def");
    std::string w;
    words >> w;
    int c = words.peek();
    printf("word: [%s], next byte %d, gcount %d\n", w.c_str(), c, (int)words.gcount());
    std::istringstream noskip(" x");
    noskip >> std::noskipws >> w;
    printf("word with noskipws from a space: [%s] %s\n", w.c_str(), bits(noskip));
    std::istringstream limited("abcdef");
    limited >> std::setw(3) >> w;
    printf("word with width 3: [%s], width now %d\n", w.c_str(), (int)limited.width());
    std::istringstream last("abc");
    last >> w;
    printf("word at end: [%s] %s\n", w.c_str(), bits(last));

    char buf[8];
    std::istringstream l1("abcdef\n");
    // There is room for three characters and the null; the line is longer, so failbit is set after
    // abc, with gcount 3.
    l1.getline(buf, 4);
    printf("getline(4) on abcdef: [%s] gcount %d %s\n", buf, (int)l1.gcount(), bits(l1));
    std::istringstream l2("ab\ncd");
    // Here the newline is found in time; gcount 3 includes it although buf holds only ab.
    l2.getline(buf, 4);
    printf("getline(4) on ab,cd: [%s] gcount %d %s\n", buf, (int)l2.gcount(), bits(l2));
    std::istringstream l3("\nx");
    std::getline(l3, w);
    printf("std::getline on an empty line: [%s] %s\n", w.c_str(), bits(l3));
    std::getline(l3, w);
    // The call before read x and met the end, so this one fails before it clears w, which still
    // shows x.
    std::getline(l3, w);
    printf("std::getline at end: [%s] %s\n", w.c_str(), bits(l3));

    std::istringstream g("hi");
    int a = g.get();
    char b = 0;
    g.get(b);
    printf("get: %c %c gcount %d, ", a, b, (int)g.gcount());
    int e = g.get();
    printf("then %d gcount %d %s\n", e, (int)g.gcount(), bits(g));
    std::istringstream p("");
    printf("peek at end: %d %s\n", p.peek(), bits(p));

    std::istringstream s("0123456789");
    s.seekg(4, std::ios::beg);
    printf("seekg 4: tellg %d, get %c", (int)(std::streamoff)s.tellg(), s.get());
    s.seekg(-2, std::ios::end);
    printf(", seekg -2 end: get %c", s.get());
    // The position just after the last character is valid; 11 is not and sets failbit, after which
    // tellg returns -1.
    s.seekg(10, std::ios::beg);
    printf(", seekg to length: %s", bits(s));
    s.seekg(11, std::ios::beg);
    printf(", one beyond: %s tellg %d\n", bits(s), (int)(std::streamoff)s.tellg());
    std::istringstream eofseek("5");
    int five;
    eofseek >> five;
    eofseek.seekg(std::streampos(0));
    printf("seekg(pos) clears eof: %s, reads %d\n", bits(eofseek), (eofseek >> five, five));
}

static void string_streams() {
    std::stringstream ss;
    ss << "ab";
    ss << "c";
    printf("ab then c: [%s] tellp %d tellg %d\n", ss.str().c_str(), (int)(std::streamoff)ss.tellp(),
           (int)(std::streamoff)ss.tellg());
    // The put position starts at 0, so x replaces the a: xbc. With ate it starts at the end: abcx.
    std::stringstream over(std::string("abc"));
    over << "x";
    printf("abc written x: [%s]\n", over.str().c_str());
    std::stringstream ate(std::string("abc"), std::ios::in | std::ios::out | std::ios::ate);
    ate << "x";
    printf("abc with ate written x: [%s]\n", ate.str().c_str());
    std::stringstream restart(std::string("first"));
    std::string w;
    restart >> w;
    // Reading "first" ran into the end; with eofbit left set the next extraction would fail.
    restart.clear();
    restart.str("second third");
    restart >> w;
    printf("str(s) restarts reading: [%s], tellp %d\n", w.c_str(), (int)(std::streamoff)restart.tellp());
    std::istringstream is("abc");
    printf("istringstream str(): [%s], in_avail %d\n", is.str().c_str(), (int)is.rdbuf()->in_avail());
    std::istringstream back("ab");
    // Nothing lies before position 0, so this gives -1; after one get the same call steps back and
    // returns 97, the a.
    int at_start = back.rdbuf()->sungetc();
    back.get();
    int after_get = back.rdbuf()->sungetc();
    printf("pbackfail at position 0: %d, after a get: %d (the byte is read again), then get %c\n", at_start, after_get, back.get());
    std::ostringstream *heap = new std::ostringstream;
    *heap << 12;
    delete heap;
    std::ostringstream os;
    os << 3;
    std::ostream &base = os;
    base << 4;
    printf("through an ostream&: [%s]\n", os.str().c_str());
}

// A buffer without a put area: every write reaches xsputn once, from a temporary copy.
class Recorder : public std::streambuf {
  public:
    int calls = 0, syncs = 0, short_by = 0;
    std::string got;
    const char *last_source = 0;

  protected:
    std::streamsize xsputn(const char *s, std::streamsize n) override {
        calls++;
        last_source = s;
        got.append(s, n);
        // A count below n tells the stream that the write fell short, although got has taken every
        // character.
        return n - short_by;
    }
    int sync() override {
        syncs++;
        return 0;
    }
};

// A buffer with a get area over a fixed text.
class Reader : public std::streambuf {
  public:
    // No underflow is defined, so the end of the text is the end of the input. The area points
    // into the caller's array, which must outlive the reader.
    explicit Reader(char *text) { setg(text, text, text + strlen(text)); }
};

// A buffer with a put area: writes that fit are copied there by the stream, without a call.
class Area : public std::streambuf {
  public:
    char space[8];
    int calls = 0;
    Area() { setp(space, space + sizeof space); }
    int used() const { return int(pptr() - pbase()); }

  protected:
    // Drops the characters yet reports them all as written, so the stream sees no error and only
    // calls records the write.
    std::streamsize xsputn(const char *, std::streamsize n) override {
        calls++;
        return n;
    }
};

static void app_buffers() {
    Area area;
    std::ostream into(&area);
    into << "abc" << 12;
    into << "toolong";
    // space has no terminating null, so the precision bounds what is printed.
    printf("app put area: %d bytes [%.5s], xsputn calls %d\n", area.used(), area.space, area.calls);
    Recorder rec;
    std::ostream os(&rec);
    const char *text = "hello";
    os << text << std::endl;
    os << 12345;
    printf("app xsputn: [%s] calls %d, from a copy %s, syncs after endl %d, %s\n", rec.got.c_str(), rec.calls,
           rec.last_source != text ? "yes" : "no", rec.syncs, bits(os));
    os.flush();
    printf("flush calls sync: %d\n", rec.syncs);
    rec.short_by = 1;
    os << "abc";
    printf("short count: %s\n", bits(os));
    char data[] = "17 x";
    Reader rd(data);
    std::istream is(&rd);
    int n = 0;
    std::string w;
    is >> n >> w;
    printf("app get area: %d [%s] %s\n", n, w.c_str(), bits(is));
    // A stream without a buffer starts with badbit set.
    std::ostream none(0);
    printf("init(0): %s\n", bits(none));
}

int main() {
    console();
    inserters();
    extractors();
    string_streams();
    app_buffers();
    // Left in the line buffer: the exit flushes it.
    std::cout << "done, without a newline";
    return 0;
}
