/* CFCharacterSet, CFAttributedString, CFStringTokenizer and CFPropertyList, each case with its
   documented answer: membership across the planes and the bitmap form, attributes and their
   longest effective ranges after edits, token ranges of short texts, property lists through
   both forms and through streams; and the small functions beside them. */
#import <Foundation/Foundation.h>
#include "cf_cases.h"

static CFNumberRef num(int v) { return CFNumberCreate(NULL, kCFNumberIntType, &v); }
static void show_range(const char *label, CFRange r) { printf("%s {%ld, %ld}\n", label, (long)r.location, (long)r.length); }

static void tokens(const char *label, CFStringRef text, CFOptionFlags unit) {
    CFStringTokenizerRef t = CFStringTokenizerCreate(NULL, text, CFRangeMake(0, CFStringGetLength(text)), unit, NULL);
    printf("%s:", label);
    CFStringTokenizerTokenType type;
    while ((type = CFStringTokenizerAdvanceToNextToken(t)) != kCFStringTokenizerTokenNone) {
        CFRange r = CFStringTokenizerGetCurrentTokenRange(t);
        printf(" {%ld, %ld}", (long)r.location, (long)r.length);
        if (type != kCFStringTokenizerTokenNormal) printf("#%lu", (unsigned long)type);
    }
    printf("\n");
    CFRelease(t);
}

static void *my_allocate(CFIndex size, CFOptionFlags hint, void *info) { (void)hint; (void)info; return malloc((size_t)size); }

int main(void) {
    @autoreleasepool {
        /* ---- character sets ---- */
        CFCharacterSetRef letters = CFCharacterSetGetPredefined(kCFCharacterSetLetter);
        printf("letters: a %d, 1 %d, U+1D400 %d, U+1F600 %d, same object again %d\n",
               CFCharacterSetIsCharacterMember(letters, 'a'), CFCharacterSetIsCharacterMember(letters, '1'),
               CFCharacterSetIsLongCharacterMember(letters, 0x1D400), CFCharacterSetIsLongCharacterMember(letters, 0x1F600),
               letters == CFCharacterSetGetPredefined(kCFCharacterSetLetter));
        struct { CFCharacterSetPredefinedSet set; UTF32Char yes, no; const char *name; } predefined[] = {
            {kCFCharacterSetDecimalDigit, '7', 'x', "digits"},
            {kCFCharacterSetWhitespace, ' ', '\n', "whitespace"},
            {kCFCharacterSetWhitespaceAndNewline, '\n', 'x', "whitespace and newline"},
            {kCFCharacterSetNewline, 0x2028, ' ', "newline"},
            {kCFCharacterSetSymbol, 0x1F600, 'a', "symbols"},
            {kCFCharacterSetCapitalizedLetter, 0x01C5, 'A', "capitalized"},
            {kCFCharacterSetNonBase, 0x0301, 'e', "non-base"},
            {kCFCharacterSetDecomposable, 0x00E9, 'e', "decomposable"},
            {kCFCharacterSetIllegal, 0x0378, 'a', "illegal"},
            {kCFCharacterSetUppercaseLetter, 'Q', 'q', "uppercase"},
            {kCFCharacterSetControl, 0x7, 'a', "control"},
        };
        for (size_t i = 0; i < sizeof predefined / sizeof predefined[0]; i++) {
            CFCharacterSetRef s = CFCharacterSetGetPredefined(predefined[i].set);
            printf("%s: U+%04X %d, U+%04X %d\n", predefined[i].name, (unsigned)predefined[i].yes,
                   CFCharacterSetIsLongCharacterMember(s, predefined[i].yes), (unsigned)predefined[i].no,
                   CFCharacterSetIsLongCharacterMember(s, predefined[i].no));
        }
        CFStringRef with_pair = CFStringCreateWithCharacters(NULL, (const UniChar[]){'a', 0xD83D, 0xDE00}, 3);
        CFCharacterSetRef from_string = CFCharacterSetCreateWithCharactersInString(NULL, with_pair);
        printf("from a and U+1F600: U+1F600 %d, unit D83D %d, plane 1 %d, plane 2 %d, plane 0 %d\n",
               CFCharacterSetIsLongCharacterMember(from_string, 0x1F600), CFCharacterSetIsCharacterMember(from_string, 0xD83D),
               CFCharacterSetHasMemberInPlane(from_string, 1), CFCharacterSetHasMemberInPlane(from_string, 2),
               CFCharacterSetHasMemberInPlane(from_string, 0));
        CFCharacterSetRef plane1 = CFCharacterSetCreateWithCharactersInRange(NULL, CFRangeMake(0x10000, 3));
        printf("range {U+10000, 3}: U+10002 %d, U+10003 %d\n", CFCharacterSetIsLongCharacterMember(plane1, 0x10002),
               CFCharacterSetIsLongCharacterMember(plane1, 0x10003));

        CFMutableCharacterSetRef edit = CFCharacterSetCreateMutable(NULL);
        CFCharacterSetAddCharactersInRange(edit, CFRangeMake('a', 5));
        CFCharacterSetRemoveCharactersInString(edit, CFSTR("c"));
        CFCharacterSetAddCharactersInString(edit, CFSTR("xyz"));
        CFCharacterSetRemoveCharactersInRange(edit, CFRangeMake('z', 1));
        printf("edited: a %d, c %d, e %d, f %d, y %d, z %d\n", CFCharacterSetIsCharacterMember(edit, 'a'),
               CFCharacterSetIsCharacterMember(edit, 'c'), CFCharacterSetIsCharacterMember(edit, 'e'),
               CFCharacterSetIsCharacterMember(edit, 'f'), CFCharacterSetIsCharacterMember(edit, 'y'),
               CFCharacterSetIsCharacterMember(edit, 'z'));
        printf("superset: letters of edited %d, edited of letters %d\n", CFCharacterSetIsSupersetOfSet(letters, edit),
               CFCharacterSetIsSupersetOfSet(edit, letters));
        CFCharacterSetUnion(edit, CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit));
        printf("union with digits: 5 %d; ", CFCharacterSetIsCharacterMember(edit, '5'));
        CFCharacterSetIntersect(edit, letters);
        printf("intersected with letters: 5 %d, a %d; ", CFCharacterSetIsCharacterMember(edit, '5'),
               CFCharacterSetIsCharacterMember(edit, 'a'));
        CFCharacterSetInvert(edit);
        printf("inverted: a %d, 5 %d\n", CFCharacterSetIsCharacterMember(edit, 'a'), CFCharacterSetIsCharacterMember(edit, '5'));
        CFCharacterSetRef not_letters = CFCharacterSetCreateInvertedSet(NULL, letters);
        printf("inverted letters: a %d, 1 %d, U+1F600 %d\n", CFCharacterSetIsCharacterMember(not_letters, 'a'),
               CFCharacterSetIsCharacterMember(not_letters, '1'), CFCharacterSetIsLongCharacterMember(not_letters, 0x1F600));

        CFMutableCharacterSetRef mapped = CFCharacterSetCreateMutableCopy(NULL, plane1);
        CFCharacterSetAddCharactersInString(mapped, CFSTR("A"));
        CFDataRef bitmap = CFCharacterSetCreateBitmapRepresentation(NULL, mapped);
        const UInt8 *bits = CFDataGetBytePtr(bitmap);
        printf("bitmap: length %ld, byte 8 %02X, plane byte %d, plane's first byte %02X\n", (long)CFDataGetLength(bitmap),
               bits[8], bits[8192], bits[8193]);
        CFCharacterSetRef back = CFCharacterSetCreateWithBitmapRepresentation(NULL, bitmap);
        printf("from the bitmap: A %d, B %d, U+10001 %d, U+10003 %d\n", CFCharacterSetIsCharacterMember(back, 'A'),
               CFCharacterSetIsCharacterMember(back, 'B'), CFCharacterSetIsLongCharacterMember(back, 0x10001),
               CFCharacterSetIsLongCharacterMember(back, 0x10003));
        CFDataRef short_map = CFDataCreate(NULL, (const UInt8[]){0, 0, 0, 0, 0, 0, 0, 0, 0x02}, 9);
        CFCharacterSetRef from_short = CFCharacterSetCreateWithBitmapRepresentation(NULL, short_map);
        CFCharacterSetRef top = CFCharacterSetCreateWithCharactersInRange(NULL, CFRangeMake(0x10FFFE, 100));
        printf("9-byte bitmap: A %d, B %d; range {U+10FFFE, 100} clipped: U+10FFFF %d, plane 16 %d\n",
               CFCharacterSetIsCharacterMember(from_short, 'A'), CFCharacterSetIsCharacterMember(from_short, 'B'),
               CFCharacterSetIsLongCharacterMember(top, 0x10FFFF), CFCharacterSetHasMemberInPlane(top, 16));
        CFDataRef bmp_only = CFCharacterSetCreateBitmapRepresentation(NULL, CFCharacterSetCreateWithCharactersInString(NULL, CFSTR("abc")));
        printf("bitmap of a set without supplementary members: length %ld; type id %d; bridged %d\n",
               (long)CFDataGetLength(bmp_only), CFGetTypeID(letters) == CFCharacterSetGetTypeID(),
               [(NSCharacterSet *)letters characterIsMember:'z']);

        /* ---- attributed strings ---- */
        CFStringRef color = CFSTR("color"), weight = CFSTR("weight");
        CFNumberRef red = num(1), bold = num(700);
        CFDictionaryRef colored = CFDictionaryCreate(NULL, (const void *[]){color}, (const void *[]){red}, 1,
                                                     &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFAttributedStringRef hello = CFAttributedStringCreate(NULL, CFSTR("Hello world"), colored);
        printf("attributed: length %ld, text %s, type id %d\n", (long)CFAttributedStringGetLength(hello),
               TEXT(CFAttributedStringGetString(hello)), CFGetTypeID(hello) == CFAttributedStringGetTypeID());
        CFMutableAttributedStringRef edited = CFAttributedStringCreateMutableCopy(NULL, 0, hello);
        CFAttributedStringBeginEditing(edited);
        CFAttributedStringSetAttribute(edited, CFRangeMake(0, 5), weight, bold);
        CFAttributedStringEndEditing(edited);
        CFRange r;
        CFTypeRef w = CFAttributedStringGetAttribute(edited, 2, weight, &r);
        printf("weight at 2: %d", w ? CFEqual(w, bold) : -1);
        show_range(", effective", r);
        CFAttributedStringGetAttributesAndLongestEffectiveRange(edited, 7, CFRangeMake(0, 11), &r);
        show_range("attributes at 7, longest", r);
        CFAttributedStringReplaceString(edited, CFRangeMake(6, 5), CFSTR("there!"));
        printf("replaced: %s, length %ld\n", TEXT(CFAttributedStringGetString(edited)), (long)CFAttributedStringGetLength(edited));
        CFAttributedStringGetAttributeAndLongestEffectiveRange(edited, 0, color, CFRangeMake(0, 12), &r);
        show_range("color at 0, longest", r);
        CFAttributedStringGetAttributeAndLongestEffectiveRange(edited, 9, color, CFRangeMake(8, 3), &r);
        show_range("color at 9 inside {8, 3}, longest", r);
        CFDictionaryRef both = CFDictionaryCreate(NULL, (const void *[]){color, weight}, (const void *[]){red, bold}, 2,
                                                  &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFAttributedStringSetAttributes(edited, CFRangeMake(5, 1), both, 1);
        CFAttributedStringGetAttributesAndLongestEffectiveRange(edited, 0, CFRangeMake(0, 12), &r);
        show_range("equal dictionaries join: attributes at 0, longest", r);
        CFAttributedStringRemoveAttribute(edited, CFRangeMake(0, 3), weight);
        printf("weight at 1 after removal: %s; ", CFAttributedStringGetAttribute(edited, 1, weight, NULL) ? "set" : "NULL");
        CFAttributedStringGetAttributeAndLongestEffectiveRange(edited, 4, weight, CFRangeMake(0, 12), &r);
        show_range("weight at 4, longest", r);
        CFAttributedStringSetAttributes(edited, CFRangeMake(0, 2), colored, 0);
        printf("added without clearing: weight at 0 %s, color at 0 %s\n",
               CFAttributedStringGetAttribute(edited, 0, weight, NULL) ? "set" : "NULL",
               CFAttributedStringGetAttribute(edited, 0, color, NULL) ? "set" : "NULL");
        CFAttributedStringRef hi = CFAttributedStringCreate(NULL, CFSTR("Hi"), NULL);
        CFAttributedStringReplaceAttributedString(edited, CFRangeMake(0, 5), hi);
        CFDictionaryRef at0 = CFAttributedStringGetAttributes(edited, 0, &r);
        printf("replaced by Hi: %s, attributes at 0: %ld", TEXT(CFAttributedStringGetString(edited)),
               (long)CFDictionaryGetCount(at0));
        show_range(", effective", r);
        CFAttributedStringRef sub = CFAttributedStringCreateWithSubstring(NULL, edited, CFRangeMake(3, 5));
        CFAttributedStringRef sub_copy = CFAttributedStringCreateCopy(NULL, sub);
        printf("substring {3, 5}: %s, color at 0 %s, copy equal %d\n", TEXT(CFAttributedStringGetString(sub)),
               CFAttributedStringGetAttribute(sub, 0, color, NULL) ? "set" : "NULL", CFEqual(sub, sub_copy));
        CFMutableAttributedStringRef empty = CFAttributedStringCreateMutable(NULL, 0);
        CFAttributedStringReplaceString(empty, CFRangeMake(0, 0), CFSTR("new"));
        printf("built from empty: %s, attributes at 0: %ld\n", TEXT(CFAttributedStringGetString(empty)),
               (long)CFDictionaryGetCount(CFAttributedStringGetAttributes(empty, 0, NULL)));

        CFMutableAttributedStringRef tied = CFAttributedStringCreateMutableCopy(NULL, 0, hello);
        CFMutableStringRef ms = CFAttributedStringGetMutableString(tied);
        CFStringAppend(ms, CFSTR("!"));
        CFStringReplace(ms, CFRangeMake(0, 5), CFSTR("Howdy"));
        printf("through the mutable string: %s, color at 11 %s, length %ld, same string again %d\n",
               TEXT(CFAttributedStringGetString(tied)), CFAttributedStringGetAttribute(tied, 11, color, NULL) ? "set" : "NULL",
               (long)CFAttributedStringGetLength(tied), ms == CFAttributedStringGetMutableString(tied));
        CFAttributedStringReplaceString(tied, CFRangeMake(0, 5), CFSTR("Hi"));
        printf("and back into it: %s\n", TEXT(ms));
        CFRelease(tied);

        /* ---- tokenizers ---- */
        CFStringRef sentence = CFSTR("The quick brown fox, 2 dogs.");
        tokens("words", sentence, kCFStringTokenizerUnitWord);
        tokens("sentences", CFSTR("Hi there. How are you? Fine."), kCFStringTokenizerUnitSentence);
        tokens("paragraphs", CFSTR("one\ntwo\r\nthree"), kCFStringTokenizerUnitParagraph);
        tokens("line breaks", CFSTR("a bc-d"), kCFStringTokenizerUnitLineBreak);
        tokens("word boundaries", CFSTR("hi, you"), kCFStringTokenizerUnitWordBoundary);
        CFStringTokenizerRef t = CFStringTokenizerCreate(NULL, sentence, CFRangeMake(4, 11), kCFStringTokenizerUnitWord, NULL);
        printf("in {4, 11}: go to 12 -> %lu", (unsigned long)CFStringTokenizerGoToTokenAtIndex(t, 12));
        show_range(",", CFStringTokenizerGetCurrentTokenRange(t));
        printf("go to 9 (a space) -> %lu", (unsigned long)CFStringTokenizerGoToTokenAtIndex(t, 9));
        show_range(",", CFStringTokenizerGetCurrentTokenRange(t));
        printf("go to 1 (outside) -> %lu\n", (unsigned long)CFStringTokenizerGoToTokenAtIndex(t, 1));
        CFStringTokenizerSetString(t, CFSTR("Привет мир"), CFRangeMake(0, 10));
        CFStringTokenizerAdvanceToNextToken(t);
        CFStringRef lang = CFStringTokenizerCopyCurrentTokenAttribute(t, kCFStringTokenizerAttributeLanguage);
        CFStringRef latin = CFStringTokenizerCopyCurrentTokenAttribute(t, kCFStringTokenizerAttributeLatinTranscription);
        printf("new string: first token language %s, in Latin %s, sub-tokens %ld, type id %d\n", TEXT(lang), TEXT(latin),
               (long)CFStringTokenizerGetCurrentSubTokens(t, NULL, 0, NULL), CFGetTypeID(t) == CFStringTokenizerGetTypeID());
        CFRelease(t);
        struct { CFStringRef text; } guesses[] = {{CFSTR("Hello world")}, {CFSTR("こんにちは")}, {CFSTR("日本語のテキスト")},
                                                   {CFSTR("中文文本")}, {CFSTR("Привет")}, {CFSTR("1234 !")}};
        printf("best languages:");
        for (size_t i = 0; i < sizeof guesses / sizeof guesses[0]; i++) {
            CFStringRef best = CFStringTokenizerCopyBestStringLanguage(guesses[i].text, CFRangeMake(0, CFStringGetLength(guesses[i].text)));
            printf(" %s", TEXT(best));
        }
        printf("\n");
        UTF32Char hyphen = 7;
        printf("hyphenation: available %d, location %ld, character untouched %d\n",
               CFStringIsHyphenationAvailableForLocale(NULL),
               (long)CFStringGetHyphenationLocationBeforeIndex(sentence, 8, CFRangeMake(0, 10), 0, NULL, &hyphen), hyphen == 7);

        /* ---- property lists ---- */
        const UInt8 blob_bytes[] = {1, 2, 0xFF};
        CFDataRef blob = CFDataCreate(NULL, blob_bytes, 3);
        double ratio_value = 1.5;
        CFNumberRef ratio = CFNumberCreate(NULL, kCFNumberDoubleType, &ratio_value);
        CFArrayRef list = CFArrayCreate(NULL, (const void *[]){red, CFSTR("two")}, 2, &kCFTypeArrayCallBacks);
        CFDictionaryRef plist = CFDictionaryCreate(
            NULL, (const void *[]){CFSTR("name"), CFSTR("count"), CFSTR("ratio"), CFSTR("flag"), CFSTR("list"), CFSTR("blob")},
            (const void *[]){CFSTR("vh"), bold, ratio, kCFBooleanTrue, list, blob}, 6, &kCFTypeDictionaryKeyCallBacks,
            &kCFTypeDictionaryValueCallBacks);
        struct { CFPropertyListFormat format; const char *name; } forms[] = {
            {kCFPropertyListXMLFormat_v1_0, "xml"}, {kCFPropertyListBinaryFormat_v1_0, "binary"}};
        for (int i = 0; i < 2; i++) {
            CFErrorRef error = NULL;
            CFDataRef data = CFPropertyListCreateData(NULL, plist, forms[i].format, 0, &error);
            CFPropertyListFormat format = 0;
            CFPropertyListRef again = CFPropertyListCreateWithData(NULL, data, kCFPropertyListImmutable, &format, &error);
            printf("%s: starts %.6s, read back as %ld, equal %d, error %d\n", forms[i].name, (const char *)CFDataGetBytePtr(data),
                   (long)format, CFEqual(again, plist), error != NULL);
            CFRelease(again);
            CFRelease(data);
        }
        CFDataRef xml = CFPropertyListCreateXMLData(NULL, plist);
        CFStringRef error_string = NULL;
        CFPropertyListRef from_xml = CFPropertyListCreateFromXMLData(NULL, xml, kCFPropertyListMutableContainers, &error_string);
        CFDictionarySetValue((CFMutableDictionaryRef)from_xml, CFSTR("extra"), red);
        printf("old XML functions: mutable containers, count after adding one %ld, error %d\n",
               (long)CFDictionaryGetCount(from_xml), error_string != NULL);
        CFMutableDictionaryRef deep = (CFMutableDictionaryRef)CFPropertyListCreateDeepCopy(NULL, plist, kCFPropertyListMutableContainers);
        CFDictionaryRemoveValue(deep, CFSTR("name"));
        printf("deep copy: count %ld, original %ld, list copied %d\n", (long)CFDictionaryGetCount(deep),
               (long)CFDictionaryGetCount(plist), CFDictionaryGetValue(deep, CFSTR("list")) != list);

        CFSetRef not_plist = CFSetCreate(NULL, (const void *[]){red}, 1, &kCFTypeSetCallBacks);
        CFArrayRef holds_set = CFArrayCreate(NULL, (const void *[]){not_plist}, 1, &kCFTypeArrayCallBacks);
        CFErrorRef error = NULL;
        printf("a set inside: data %d, error code %ld in %s; valid xml %d\n",
               CFPropertyListCreateData(NULL, holds_set, kCFPropertyListXMLFormat_v1_0, 0, &error) != NULL,
               (long)CFErrorGetCode(error), TEXT(CFErrorGetDomain(error)), CFPropertyListIsValid(holds_set, kCFPropertyListXMLFormat_v1_0));
        CFArrayRef strings_only = CFArrayCreate(NULL, (const void *[]){CFSTR("a"), blob}, 2, &kCFTypeArrayCallBacks);
        printf("valid: dictionary xml %d, binary %d, text %d; strings and data as text %d; format 7 %d\n",
               CFPropertyListIsValid(plist, kCFPropertyListXMLFormat_v1_0), CFPropertyListIsValid(plist, kCFPropertyListBinaryFormat_v1_0),
               CFPropertyListIsValid(plist, kCFPropertyListOpenStepFormat), CFPropertyListIsValid(strings_only, kCFPropertyListOpenStepFormat),
               CFPropertyListIsValid(plist, 7));
        error = NULL;
        printf("write as text: data %d, error %d\n",
               CFPropertyListCreateData(NULL, strings_only, kCFPropertyListOpenStepFormat, 0, &error) != NULL, error != NULL);
        CFDataRef garbage = CFDataCreate(NULL, (const UInt8 *)"<plist><dict><key>a</dict>", 26);
        error = NULL;
        error_string = NULL;
        printf("garbage: read %d, error code %ld; old function %d, error string %d\n",
               CFPropertyListCreateWithData(NULL, garbage, 0, NULL, &error) != NULL, (long)CFErrorGetCode(error),
               CFPropertyListCreateFromXMLData(NULL, garbage, 0, &error_string) != NULL, error_string != NULL);
        CFDataRef text_form = CFDataCreate(NULL, (const UInt8 *)"{ a = b; list = (x, y); }", 25);
        CFPropertyListFormat text_format = 0;
        CFPropertyListRef from_text = CFPropertyListCreateWithData(NULL, text_form, 0, &text_format, NULL);
        printf("text form: format %ld, a = %s\n", (long)text_format, TEXT(CFDictionaryGetValue(from_text, CFSTR("a"))));

        NSOutputStream *out = [NSOutputStream outputStreamToMemory];
        [out open];
        error = NULL;
        CFIndex written = CFPropertyListWrite(plist, (struct __CFWriteStream *)out, kCFPropertyListBinaryFormat_v1_0, 0, &error);
        NSData *bytes = [out propertyForKey:@"NSStreamDataWrittenToMemoryStreamKey"];
        printf("stream write: %ld bytes, stream holds %ld\n", (long)written, (long)[bytes length]);
        NSInputStream *in = [NSInputStream inputStreamWithData:bytes];
        [in open];
        CFPropertyListFormat stream_format = 0;
        CFPropertyListRef from_stream = CFPropertyListCreateWithStream(NULL, (struct __CFReadStream *)in, 0, 0, &stream_format, NULL);
        printf("stream read: format %ld, equal %d\n", (long)stream_format, from_stream && CFEqual(from_stream, plist));
        NSOutputStream *out2 = [NSOutputStream outputStreamToMemory];
        [out2 open];
        CFIndex written2 = CFPropertyListWriteToStream(list, (struct __CFWriteStream *)out2, kCFPropertyListXMLFormat_v1_0, NULL);
        NSData *bytes2 = [out2 propertyForKey:@"NSStreamDataWrittenToMemoryStreamKey"];
        NSInputStream *in2 = [NSInputStream inputStreamWithData:bytes2];
        [in2 open];
        CFPropertyListRef list_back = CFPropertyListCreateFromStream(NULL, (struct __CFReadStream *)in2, (CFIndex)[bytes2 length], 0, NULL, NULL);
        printf("old stream functions: wrote all %d, equal %d\n", written2 == (CFIndex)[bytes2 length], list_back && CFEqual(list_back, list));

        /* ---- debugging, allocators and plug-ins ---- */
        CFShowStr(CFSTR("abc"));
        CFAllocatorContext context = {0, (void *)0x1234, NULL, NULL, NULL, my_allocate, NULL, NULL, NULL};
        CFAllocatorRef mine = CFAllocatorCreate(NULL, &context);
        CFAllocatorContext got;
        memset(&got, 0xAB, sizeof got);
        CFAllocatorGetContext(mine, &got);
        printf("allocator context: info %p, allocate is ours %d, reallocate NULL %d\n", got.info, got.allocate == my_allocate,
               got.reallocate == NULL);
        printf("plug-ins: main bundle's %d, created %d, type is the bundle's %d\n", CFBundleGetPlugIn(CFBundleGetMainBundle()) != NULL,
               CFPlugInCreate(NULL, NULL) != NULL, CFPlugInGetTypeID() == CFBundleGetTypeID());
    }
    return 0;
}
