/* An app that imports none of the callback constants may pass NULL dictionary callbacks; and,
   without kCFAllocatorNull imported, a NULL deallocator still hands its buffer to the data. */
#include "cf_cases.h"

int main(void) {
    const void *keys[] = {CFSTR("k")}, *values[] = {CFSTR("v")};
    CFDictionaryRef d = CFDictionaryCreate(NULL, keys, values, 1, NULL, NULL);
    CFMutableDictionaryRef m = CFDictionaryCreateMutable(NULL, 0, NULL, NULL);
    CFDictionarySetValue(m, CFSTR("a"), CFSTR("b"));
    printf("CFDictionaryCreate with NULL callbacks: %s\n", TEXT(CFDictionaryGetValue(d, CFSTR("k"))));
    printf("CFDictionaryCreateMutable with NULL callbacks: %s\n", TEXT(CFDictionaryGetValue(m, CFSTR("a"))));
    UInt8 *buffer = malloc(100);
    memset(buffer, 7, 100);
    CFDataRef data = CFDataCreateWithBytesNoCopy(NULL, buffer, 100, NULL);
    printf("CFDataCreateWithBytesNoCopy with NULL: buffer intact %d\n", buffer[99] == 7);
    CFRelease(data);
    volatile uintptr_t a = (uintptr_t)malloc(100), b = (uintptr_t)malloc(100);
    printf("  after CFRelease: buffer freed %d\n", a == (uintptr_t)buffer || b == (uintptr_t)buffer);
    return 0;
}
