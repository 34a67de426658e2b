/* An app that imports none of the dictionary callback constants may pass NULL callbacks. */
#include "cf_cases.h"

int main(void) {
    const void *keys[] = {CFSTR("k")}, *values[] = {CFSTR("v")};
    CFDictionaryRef d = CFDictionaryCreate(NULL, keys, values, 1, NULL, NULL);
    CFMutableDictionaryRef m = CFDictionaryCreateMutable(NULL, 0, NULL, NULL);
    CFDictionarySetValue(m, CFSTR("a"), CFSTR("b"));
    printf("CFDictionaryCreate with NULL callbacks: %s\n", TEXT(CFDictionaryGetValue(d, CFSTR("k"))));
    printf("CFDictionaryCreateMutable with NULL callbacks: %s\n", TEXT(CFDictionaryGetValue(m, CFSTR("a"))));
    return 0;
}
