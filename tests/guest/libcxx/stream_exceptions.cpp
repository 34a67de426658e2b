// A state change that meets the stream's exceptions mask stops the run.
#include <stdio.h>
#include <string.h>

#include <istream>

struct TextBuf : public std::streambuf {
    char text[8];
    TextBuf() {
        strcpy(text, "x");
        setg(text, text, text + 1);
    }
};

int main() {
    TextBuf buf;
    std::istream is(&buf);
    is.exceptions(std::ios::failbit);
    printf("reading\n");
    fflush(stdout);
    int v;
    is >> v;
    printf("not reached %d\n", v);
    return 0;
}
