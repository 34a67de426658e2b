/* CF strings and bytes: C strings in and out, bytes and external representations with their
   byte-order marks, CFStringGetBytes with loss bytes and bounded buffers, and the size queries;
   each case an encoding and an input, printed as bytes or NULL. */
#include "cf_cases.h"

/* Runs CF's string conversions in both directions and prints what comes out. Three small helpers
   wrap the calls: this one makes a string from bytes, external turns a string into a data object,
   and get_bytes converts a range into a bounded buffer. main feeds them from tables and single
   calls, reusing a few short strings such as abc, e_acute and emoji, then turns to size queries
   and to who frees the buffer of a NoCopy string. Those last steps depend on order, since they
   watch which address malloc returns next. */
static CFStringRef bytes_in(const char *b, CFIndex n, CFStringEncoding e, Boolean external) {
    return CFStringCreateWithBytes(NULL, (const UInt8 *)b, n, e, external);
}
/* Takes raw UTF-16 units, so n counts units, not characters: an emoji outside the basic plane
   needs two. The result belongs to the caller. */
static CFStringRef chars(const UniChar *u, CFIndex n) { return CFStringCreateWithCharacters(NULL, u, n); }

static void external(const char *name, CFStringRef s, CFStringEncoding e, UInt8 loss) {
    /* With a loss byte of 0 no substitute is allowed, so a character the encoding lacks makes the
       result NULL. That is why d is tested before its bytes are read. */
    CFDataRef d = CFStringCreateExternalRepresentation(NULL, s, e, loss);
    printf("CFStringCreateExternalRepresentation %s: %s\n", name, d ? HEX(CFDataGetBytePtr(d), CFDataGetLength(d)) : "NULL");
}

static void get_bytes(const char *name, CFStringRef s, CFRange r, CFStringEncoding e, UInt8 loss, Boolean ext,
                      CFIndex max, Boolean with_buffer) {
    /* Bounds the helper: when a buffer is passed, max must not exceed these 32 bytes, because the
       converter trusts max and not the array's real size. */
    UInt8 buf[32];
    memset(buf, 0xEE, sizeof buf);
    /* No real byte count is negative, so a printed -1 shows that the call did not store a length.
       The hex dump treats it as zero bytes. */
    CFIndex used = -1;
    /* The return value counts UTF-16 units consumed, while used counts bytes produced. A NULL
       buffer asks for the measurement alone. */
    CFIndex n = CFStringGetBytes(s, r, e, loss, ext, with_buffer ? buf : NULL, max, &used);
    printf("CFStringGetBytes %s: %ld units, used %ld, bytes %s\n", name, n, used, with_buffer ? HEX(buf, used > 0 ? used : 0) : "-");
}

int main(void) {
    CFStringRef abc = CFSTR("abc"), e_acute = chars((const UniChar[]){0xE9}, 1);
    char buf[8];
    /* The fill lets the next check see whether a failing call wrote to the first byte. */
    memset(buf, 'x', sizeof buf);
    /* abc takes three bytes plus a terminator, so size 3 is one short and size 4 below is the
       exact fit. */
    Boolean ok = CFStringGetCString(abc, buf, 3, kCFStringEncodingUTF8);
    printf("CFStringGetCString abc size 3: %d, buffer untouched %d\n", ok, buf[0] == 'x');
    ok = CFStringGetCString(abc, buf, 4, kCFStringEncodingUTF8);
    printf("CFStringGetCString abc size 4: %d, '%s'\n", ok, buf);
    struct { const char *name; CFStringEncoding e; } cs[] = {
        {"ISO Latin-1", 0x0201}, {"ASCII", 0x0600}, {"UTF-8", 0x08000100}, {"Mac OS Roman", 0}, {"1", 1},
        {"UTF-16", 0x0100},
    };
    for (size_t i = 0; i < sizeof cs / sizeof cs[0]; i++) {
        /* The length printed below comes from strlen, which needs a terminator even if the call
           fails without writing. Clearing also keeps one encoding's bytes out of the next line. In
           UTF-8, e-acute becomes C3 A9, so strlen gives 2. */
        memset(buf, 0, sizeof buf);
        ok = CFStringGetCString(e_acute, buf, sizeof buf, cs[i].e);
        printf("CFStringGetCString e-acute in %s: %d, %s\n", cs[i].name, ok, HEX((UInt8 *)buf, (CFIndex)strlen(buf)));
    }
    printf("CFStringGetCString abc in 1: %d\n", CFStringGetCString(abc, buf, sizeof buf, 1));

    CFStringRef ascii = CFStringCreateWithCString(NULL, "plain", kCFStringEncodingUTF8);
    /* This pointer, when not NULL, leads into the string's own storage: it must not be freed and
       is good only while the string lives. NULL is a normal answer meaning that no direct pointer
       is available. */
    const char *p = CFStringGetCStringPtr(ascii, kCFStringEncodingUTF8);
    printf("CFStringGetCStringPtr ascii in UTF-8: %s; in UTF-16: %p; e-acute in UTF-8: %p\n", p ? p : "NULL",
           CFStringGetCStringPtr(ascii, kCFStringEncodingUTF16), CFStringGetCStringPtr(e_acute, kCFStringEncodingUTF8));

    /* Mixes several faults with good text: C3 lacks its continuation byte, E2 82 is cut short, F0
       9F 98 80 is a complete emoji, and FF can never occur in UTF-8. */
    printf("CFStringCreateWithCString ill-formed UTF-8: %s\n",
           TEXT(CFStringCreateWithCString(NULL, "a\xC3(\xE2\x82\xF0\x9F\x98\x80z\xFF", kCFStringEncodingUTF8)));
    printf("CFStringCreateWithCString DB in Mac OS Roman and in 0x0A01: %s %s\n",
           TEXT(CFStringCreateWithCString(NULL, "\xDB", kCFStringEncodingMacRoman)),
           TEXT(CFStringCreateWithCString(NULL, "\xDB", 0x0A01)));

    /* Byte counts are explicit because many rows contain zero bytes, where strlen would stop
       early. Some rows probe limits: 3D D8 00 DE is the pair D83D DE00, or U+1F600, the same
       character as 00 01 F6 00 in UTF-32BE; 00 00 11 00 read little-endian is 0x110000, one past
       the last code point. */
    struct { const char *name; const char *b; CFIndex n; CFStringEncoding e; Boolean ext; } in[] = {
        {"FE FF 00 41 in 0x0100", "\xFE\xFF\x00\x41", 4, 0x0100, 0},
        {"FF FE 41 00 in 0x0100", "\xFF\xFE\x41\x00", 4, 0x0100, 0},
        {"41 00 in 0x0100", "\x41\x00", 2, 0x0100, 0},
        {"three bytes in 0x0100", "\x41\x00\x42", 3, 0x0100, 0},
        {"FE FF 00 41 in UTF-16BE", "\xFE\xFF\x00\x41", 4, 0x10000100, 0},
        {"lone surrogate in UTF-16LE", "\x00\xD8\x41\x00", 4, 0x14000100, 0},
        {"pair in UTF-16LE", "\x3D\xD8\x00\xDE", 4, 0x14000100, 0},
        {"EF BB BF 41 in UTF-8, external", "\xEF\xBB\xBF\x41", 4, 0x08000100, 1},
        {"EF BB BF 41 in UTF-8", "\xEF\xBB\xBF\x41", 4, 0x08000100, 0},
        {"overlong C0 AF in UTF-8", "\xC0\xAF", 2, 0x08000100, 0},
        {"surrogate ED A0 80 in UTF-8", "\xED\xA0\x80", 3, 0x08000100, 0},
        {"80 in ASCII", "\x80", 1, 0x0600, 0},
        {"00 41 in ASCII", "\x00\x41", 2, 0x0600, 0},
        {"DB F0 8E in Mac OS Roman", "\xDB\xF0\x8E", 3, 0, 0},
        {"DB 80 in Windows Latin-1", "\xDB\x80", 2, 0x0500, 0},
        {"00 00 FE FF 00 00 00 41 in UTF-32", "\x00\x00\xFE\xFF\x00\x00\x00\x41", 8, 0x0C000100, 0},
        {"FF FE 00 00 41 00 00 00 in UTF-32", "\xFF\xFE\x00\x00\x41\x00\x00\x00", 8, 0x0C000100, 0},
        {"00 D8 00 00 in UTF-32LE", "\x00\xD8\x00\x00", 4, 0x1C000100, 0},
        {"00 00 11 00 in UTF-32LE", "\x00\x00\x11\x00", 4, 0x1C000100, 0},
        {"00 01 F6 00 in UTF-32BE", "\x00\x01\xF6\x00", 4, 0x18000100, 0},
        {"five bytes in UTF-32BE", "\x00\x00\x00\x41\x00", 5, 0x18000100, 0},
        {"nothing in UTF-8", "", 0, 0x08000100, 0},
        {"count -1 in UTF-8", "x", -1, 0x08000100, 0},
    };
    for (size_t i = 0; i < sizeof in / sizeof in[0]; i++)
        printf("CFStringCreateWithBytes %s: %s\n", in[i].name, TEXT(bytes_in(in[i].b, in[i].n, in[i].e, in[i].ext)));
    /* Five bytes: a three-byte mark and two letters. The call below takes no external flag, since
       its input is external by definition. */
    CFDataRef marked = CFDataCreate(NULL, (const UInt8 *)"\xEF\xBB\xBFok", 5);
    printf("CFStringCreateFromExternalRepresentation of EF BB BF o k in UTF-8: %s\n",
           TEXT(CFStringCreateFromExternalRepresentation(NULL, marked, kCFStringEncodingUTF8)));

    /* Mac OS Roman has both characters, as DB and F0, but Latin-1 has neither, so the same string
       serves the exact and the lossy conversion. */
    CFStringRef a = CFSTR("A"), euro = chars((const UniChar[]){0x20AC, 0xF8FF}, 2);
    /* Three units for two characters: index 1 is the high surrogate and index 2 the low one, which
       the ranges below use to split the pair. */
    CFStringRef emoji = chars((const UniChar[]){'a', 0xD83D, 0xDE00}, 3);
    /* The encodings 0x0100 and 0x0C000100 leave the byte order open, so a mark matters there; the
       BE and LE forms fix the order by name. */
    external("A in 0x0100", a, 0x0100, 0);
    external("A in UTF-16BE", a, 0x10000100, 0);
    external("A in UTF-32", a, 0x0C000100, 0);
    external("A in UTF-32BE", a, 0x18000100, 0);
    external("a + emoji in UTF-16LE", emoji, 0x14000100, 0);
    external("a + emoji in UTF-8", emoji, 0x08000100, 0);
    external("euro + apple in Mac OS Roman", euro, 0, 0);
    external("e-acute in ASCII, loss 0", e_acute, 0x0600, 0);
    external("e-acute in ASCII, loss ?", e_acute, 0x0600, '?');
    external("euro in Latin-1, loss *", euro, 0x0201, '*');

    CFStringRef ae = chars((const UniChar[]){'a', 0xE9}, 2);
    get_bytes("ae in ASCII, loss ?, 10 bytes", ae, CFRangeMake(0, 2), 0x0600, '?', 0, 10, 1);
    /* With no loss byte the conversion stops at e-acute, after one unit and one byte. The case
       above substitutes a question mark and gets through both units. */
    get_bytes("ae in ASCII, loss 0, 10 bytes", ae, CFRangeMake(0, 2), 0x0600, 0, 0, 10, 1);
    /* Strings hold no unpaired surrogates; a range can still cut a pair in half. */
    get_bytes("high half of an emoji {1, 1} in UTF-8, loss 0", emoji, CFRangeMake(1, 1), 0x08000100, 0, 0, 10, 1);
    get_bytes("low half of an emoji {2, 1} in UTF-8, loss ?", emoji, CFRangeMake(2, 1), 0x08000100, '?', 0, 10, 1);
    /* Two units fill four bytes and the third would need six, so the fifth byte cannot be used. In
       the next case the mark takes two of the six bytes, again leaving room for two units. */
    get_bytes("abc in UTF-16, 5 bytes", abc, CFRangeMake(0, 3), 0x0100, 0, 0, 5, 1);
    get_bytes("abc in UTF-16, external, 6 bytes", abc, CFRangeMake(0, 3), 0x0100, 0, 1, 6, 1);
    /* A UTF-32 mark alone takes four bytes, so three cannot hold even that. */
    get_bytes("abc in UTF-32, external, 3 bytes", abc, CFRangeMake(0, 3), 0x0C000100, 0, 1, 3, 1);
    /* The letter takes one byte and the emoji four, five in all. With four, only the letter fits,
       as a character is not written in part. */
    get_bytes("a + emoji in UTF-8, 4 bytes", emoji, CFRangeMake(0, 3), 0x08000100, 0, 0, 4, 1);
    /* Measures the same text without a buffer; the limit of 0 does not apply then, and the need is
       1 + 4 = 5 bytes. */
    get_bytes("a + emoji in UTF-8, measured", emoji, CFRangeMake(0, 3), 0x08000100, 0, 0, 0, 0);
    get_bytes("half an emoji {1, 1} in UTF-16BE, loss ?", emoji, CFRangeMake(1, 1), 0x10000100, '?', 0, 10, 1);
    get_bytes("abc {1, 2}, max -5", abc, CFRangeMake(1, 2), 0x08000100, 0, 0, -5, 1);
    /* An empty range may start at the string's end, because location 3 plus length 0 does not pass
       the length of 3. */
    get_bytes("{3, 0} at the end", abc, CFRangeMake(3, 0), 0x08000100, 0, 0, 10, 1);

    /* The last two rows probe overflow: 0x40000000 units at two bytes each need 0x80000000, one
       more than a signed 32-bit CFIndex can hold. */
    struct { CFIndex length; CFStringEncoding e; } sizes[] = {
        {10, 0x08000100}, {10, 0x0100}, {10, 0x1C000100}, {10, 0}, {10, 0x0A01}, {0x40000000, 0x0100},
        {-0x40000000, 0x0C000100},
    };
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++)
        printf("CFStringGetMaximumSizeForEncoding %ld in 0x%X: %ld\n", sizes[i].length, (unsigned)sizes[i].e,
               CFStringGetMaximumSizeForEncoding(sizes[i].length, sizes[i].e));
    printf("CFStringGetFastestEncoding: 0x%X\n", (unsigned)CFStringGetFastestEncoding(abc));

    /* NoCopy C strings: decoded strictly; the app's heap buffer freed with the string. */
    char *heap = malloc(200);
    strcpy(heap, "caf\xC3\xA9");
    CFStringRef nc = CFStringCreateWithCStringNoCopy(NULL, heap, kCFStringEncodingUTF8, NULL);
    /* An allocator often hands a freed block straight back for an equal request, so getting a
       different address suggests that heap is still in use. The sizes must match for this to work.
       Volatile integers make the comparison use the addresses actually returned. */
    volatile uintptr_t other = (uintptr_t)malloc(200);
    printf("CFStringCreateWithCStringNoCopy: %s, buffer intact %d, still allocated %d\n", TEXT(nc),
           strcmp(heap, "caf\xC3\xA9") == 0, other != (uintptr_t)heap);
    CFRelease(nc);
    /* Two requests, because the freed block may not be the first one reused. From here heap is
       compared as an address and must not be read. */
    volatile uintptr_t again = (uintptr_t)malloc(200), again2 = (uintptr_t)malloc(200);
    printf("  after CFRelease: buffer freed %d\n", again == (uintptr_t)heap || again2 == (uintptr_t)heap);
    char *bad = malloc(200);
    /* C3 opens a two-byte sequence, but the parenthesis is no continuation byte, so strict
       decoding must refuse it. */
    strcpy(bad, "\xC3(");
    CFStringRef none = CFStringCreateWithCStringNoCopy(NULL, bad, kCFStringEncodingUTF8, NULL);
    volatile uintptr_t reuse = (uintptr_t)malloc(200);
    printf("CFStringCreateWithCStringNoCopy of ill-formed UTF-8: %s, buffer freed at once %d\n", TEXT(none),
           reuse == (uintptr_t)bad);
    char *kept = malloc(16);
    strcpy(kept, "kept");
    /* kCFAllocatorNull frees nothing, so the buffer stays the caller's. That makes both the
       comparison after the release and the later free valid. */
    CFRelease(CFStringCreateWithCStringNoCopy(NULL, kept, kCFStringEncodingASCII, kCFAllocatorNull));
    printf("CFStringCreateWithCStringNoCopy with kCFAllocatorNull: buffer intact %d\n", strcmp(kept, "kept") == 0);
    free(kept);
    static char in_segment[] = "static";
    CFRelease(CFStringCreateWithCStringNoCopy(NULL, in_segment, kCFStringEncodingASCII, NULL));
    printf("CFStringCreateWithCStringNoCopy of the data segment: intact %d\n", strcmp(in_segment, "static") == 0);
    printf("CFGetTypeID of CFStringCreateWithCString: %d\n", CFGetTypeID(ascii) == CFStringGetTypeID());
    return 0;
}
