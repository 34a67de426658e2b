// An out_of_range that the string runtime throws and nobody catches shows its message.
#include <stdio.h>
#include <string>

int main() {
    std::string s("abc");
    printf("size %lu\n", s.size());
    fflush(stdout);
    std::string t = s.substr(4);
    printf("not reached %lu\n", t.size());
    return 0;
}
