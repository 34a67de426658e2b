/* Printing without the C library's formatting: text and decimal numbers through write. */
#include <string.h>
#include <unistd.h>

static inline void out_text(int fd, const char *s) { write(fd, s, strlen(s)); }

static inline void out_line(const char *label, long value) {
    char buf[32];
    int n = sizeof buf;
    unsigned long v = value < 0 ? -(unsigned long)value : (unsigned long)value;
    buf[--n] = '\n';
    do {
        buf[--n] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0) buf[--n] = '-';
    out_text(1, label);
    out_text(1, " ");
    write(1, buf + n, sizeof buf - n);
}

static inline int starts(const char *s, const char *prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }
