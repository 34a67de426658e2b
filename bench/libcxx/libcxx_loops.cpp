// Loops the LLVM library's benchmarks time from the host; each takes its iteration count.
#include <iostream>
#include <string>

volatile unsigned g_sink;

extern "C" unsigned bench_push_back(unsigned n) {
    std::string s;
    for (unsigned i = 0; i < n; i++) s.push_back('x');
    return (unsigned)s.size();
}

// A put area that starts over when it is full.
struct SinkBuf : public std::streambuf {
    char area[256];
    SinkBuf() { setp(area, area + sizeof area); }
    int_type overflow(int_type c) {
        g_sink += pptr() - pbase();
        setp(area, area + sizeof area);
        if (c != -1) sputc((char)c);
        return c == -1 ? 0 : c;
    }
};

extern "C" unsigned bench_insert_int(unsigned n) {
    SinkBuf buf;
    std::streambuf *old = std::cout.rdbuf(&buf);
    for (unsigned i = 0; i < n; i++) std::cout << (int)i;
    std::cout.rdbuf(old);
    return g_sink;
}
int main() { return 0; }
