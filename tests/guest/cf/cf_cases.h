/* What the CF guest programs share: a string's text printed unit by unit (ASCII as it is, other
   units as \uXXXX), byte runs in hex, and the case line. */
#include <CoreFoundation/CoreFoundation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The text of s into out: ASCII units as themselves, others as \uXXXX; "NULL" for NULL. */
static inline const char *text_of(CFStringRef s, char *out, size_t size) {
    if (!s) {
        snprintf(out, size, "NULL");
        return out;
    }
    CFIndex n = CFStringGetLength(s);
    UniChar units[256];
    if (n > 256) n = 256;
    CFStringGetCharacters(s, CFRangeMake(0, n), units);
    size_t at = 0;
    out[0] = 0;
    for (CFIndex i = 0; i < n && at + 8 < size; i++) {
        if (units[i] >= 0x20 && units[i] < 0x7F) out[at++] = (char)units[i], out[at] = 0;
        else at += (size_t)snprintf(out + at, size - at, "\\u%04X", units[i]);
    }
    return out;
}

#define TEXT(s) text_of((s), (char[1024]){0}, 1024)

/* Bytes as space-separated hex pairs. */
static inline const char *hex_of(const UInt8 *bytes, CFIndex n, char *out, size_t size) {
    size_t at = 0;
    out[0] = 0;
    for (CFIndex i = 0; i < n && at + 4 < size; i++)
        at += (size_t)snprintf(out + at, size - at, i ? " %02X" : "%02X", bytes[i]);
    return out;
}

#define HEX(b, n) hex_of((b), (n), (char[1024]){0}, 1024)
