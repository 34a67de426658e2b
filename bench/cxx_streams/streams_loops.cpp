// Loops the stream benchmarks time from the host; each takes its iteration count.
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <string>

volatile unsigned g_sink;

static std::string sandbox_file() {
    std::string path = getenv("HOME");
    path += "/Documents/bench.bin";
    return path;
}

// The numbers both sides format: the iteration times a prime, as a signed int.
extern "C" unsigned bench_ostringstream_int(unsigned n) {
    std::ostringstream os;
    for (unsigned i = 0; i < n; i++) os << int(i * 7919u);
    return (unsigned)os.str().size();
}

extern "C" unsigned bench_make_file(unsigned n) {
    std::ofstream out(sandbox_file().c_str());
    std::string block(4096, 'x');
    for (unsigned i = 0; i < n / 4096; i++) out.write(block.data(), 4096);
    return out.good();
}

extern "C" unsigned bench_get(unsigned) {
    std::ifstream in(sandbox_file().c_str());
    unsigned count = 0;
    while (in.get() != -1) count++;
    return count;
}

// The bare round trip: a host function that does nothing but answer.
extern "C" unsigned bench_widen(unsigned n) {
    std::istringstream is(std::string("x"));
    for (unsigned i = 0; i < n; i++) g_sink += is.widen('x');
    return g_sink;
}
int main() { return 0; }
