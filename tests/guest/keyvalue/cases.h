/* What the key-value, sorting and index-set programs share beside the collection programs'
   helpers: an exception reason with object addresses masked, so lines stay the same when
   allocation moves objects, and a collection's mutation count. */
#import "../collections/cases.h"
#import <Foundation/NSKeyValue.h>

/* The value in a collection's mutations cell, as a for-in loop sees it. */
static inline unsigned long mutations_of(id collection) {
    NSFastEnumerationState st;
    memset(&st, 0, sizeof st);
    id buffer[4];
    [collection countByEnumeratingWithState:(void *)&st objects:buffer count:4];
    return *st.mutationsPtr;
}

static inline void masked_reason_of(const char *name, void (^block)(void)) {
    @try {
        block();
        printf("%s: no exception\n", name);
    } @catch (NSException *e) {
        char buf[512];
        const char *r = [[e reason] UTF8String];
        size_t o = 0;
        for (size_t i = 0; r[i] && o + 8 < sizeof buf; i++) {
            if (r[i] == '0' && r[i + 1] == 'x') {
                memcpy(buf + o, "0xADDR", 6);
                o += 6;
                i += 2;
                while ((r[i] >= '0' && r[i] <= '9') || (r[i] >= 'a' && r[i] <= 'f')) i++;
                i--;
            } else {
                buf[o++] = r[i];
            }
        }
        buf[o] = 0;
        printf("%s: %s: %s\n", name, [[e name] UTF8String], buf);
    }
}
