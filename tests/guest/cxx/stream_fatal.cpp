// Stops that end a C++ stream program: a state change that meets the exceptions mask, more facet
// ids than the locale table holds, and a stringbuf the program constructed itself.
#include <locale>
#include <sstream>
#include <stdio.h>

int main() {
    printf("before\n");
#if defined(FATAL_exceptions_mask)
    std::istringstream is("x");
    is.exceptions(std::ios::failbit);
    int n;
    is >> n;
#elif defined(FATAL_facet_ids)
    static std::locale::id ids[65];
    for (int i = 0; i < 65; i++) ids[i]._M_id();
#elif defined(FATAL_inline_stringbuf)
    std::stringbuf own;
    own.sputc('x');
#endif
    printf("not reached\n");
    return 0;
}
