/* Guest SDK: CF character sets, attributed strings, string tokenizers and property lists. */
#ifndef _VH_CF_CFTEXT_H
#define _VH_CF_CFTEXT_H
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/CFRunLoop.h> /* its types; it includes this header at its end */

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C interface through which guest code classifies characters, attaches attributes to
   text, walks a string token by token and turns property lists into bytes and back. The objects
   are opaque pointers, so callers work through functions: a Create or Copy result belongs to the
   caller and needs CFRelease, while a Get result is borrowed. Character sets and attributed
   strings have a const form for reading and a non-const form for editing. A tokenizer keeps a
   current position, so it must be advanced or moved before the current-token calls have something
   to report. */
typedef UInt32 UTF32Char;

/* ---- character sets ---- */
typedef struct __CFCharacterSet *CFMutableCharacterSetRef;
typedef CFIndex CFCharacterSetPredefinedSet;
/* These are identifiers, not bits, and cannot be ORed together. Counting up from 1 puts
   Punctuation at 11, and the remaining values are written out because their order here is not
   numeric: 12 is Illegal, listed last. Inserting a name into the implicit run would shift the
   values after it and break callers built earlier. */
enum {
    kCFCharacterSetControl = 1,
    kCFCharacterSetWhitespace,
    kCFCharacterSetWhitespaceAndNewline,
    kCFCharacterSetDecimalDigit,
    kCFCharacterSetLetter,
    kCFCharacterSetLowercaseLetter,
    kCFCharacterSetUppercaseLetter,
    kCFCharacterSetNonBase,
    kCFCharacterSetDecomposable,
    kCFCharacterSetAlphaNumeric,
    kCFCharacterSetPunctuation,
    kCFCharacterSetCapitalizedLetter = 13,
    kCFCharacterSetSymbol = 14,
    kCFCharacterSetNewline = 15,
    kCFCharacterSetIllegal = 12
};
CFTypeID CFCharacterSetGetTypeID(void);
/* Follows the Get rule: the predefined set is shared, so the caller must not release it and has to
   make a mutable copy before changing it. */
CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet theSetIdentifier);
/* The range counts code points, not string positions. Location 0x30 with length 10 covers 0x30 to
   0x39, the ASCII digits. */
CFCharacterSetRef CFCharacterSetCreateWithCharactersInRange(CFAllocatorRef alloc, CFRange theRange);
CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef alloc, CFStringRef theString);
/* The bitmap holds one bit per code point, found at byte n >> 3 and bit n & 7. For 'A', which is
   65, that is byte 8, bit 1. The first 8192 bytes describe the 65536 code points of plane 0. */
CFCharacterSetRef CFCharacterSetCreateWithBitmapRepresentation(CFAllocatorRef alloc, CFDataRef theData);
CFCharacterSetRef CFCharacterSetCreateInvertedSet(CFAllocatorRef alloc, CFCharacterSetRef theSet);
Boolean CFCharacterSetIsSupersetOfSet(CFCharacterSetRef theSet, CFCharacterSetRef theOtherset);
/* A plane is the code point shifted right by 16, so U+1F600 lies in plane 1. */
Boolean CFCharacterSetHasMemberInPlane(CFCharacterSetRef theSet, CFIndex thePlane);
/* The result is the non-const pointer type that the editing calls below take. It also converts
   implicitly to CFCharacterSetRef, so the same object can be passed to the membership tests. */
CFMutableCharacterSetRef CFCharacterSetCreateMutable(CFAllocatorRef alloc);
CFCharacterSetRef CFCharacterSetCreateCopy(CFAllocatorRef alloc, CFCharacterSetRef theSet);
CFMutableCharacterSetRef CFCharacterSetCreateMutableCopy(CFAllocatorRef alloc, CFCharacterSetRef theSet);
/* UniChar is 16 bits wide, so a code point above U+FFFF cannot be passed here: 0x1F600 would be
   cut to 0xF600 and test a different character. Use the long variant for those. */
Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef theSet, UniChar theChar);
Boolean CFCharacterSetIsLongCharacterMember(CFCharacterSetRef theSet, UTF32Char theChar);
CFDataRef CFCharacterSetCreateBitmapRepresentation(CFAllocatorRef alloc, CFCharacterSetRef theSet);
void CFCharacterSetAddCharactersInRange(CFMutableCharacterSetRef theSet, CFRange theRange);
void CFCharacterSetRemoveCharactersInRange(CFMutableCharacterSetRef theSet, CFRange theRange);
void CFCharacterSetAddCharactersInString(CFMutableCharacterSetRef theSet, CFStringRef theString);
void CFCharacterSetRemoveCharactersInString(CFMutableCharacterSetRef theSet, CFStringRef theString);
void CFCharacterSetUnion(CFMutableCharacterSetRef theSet, CFCharacterSetRef theOtherSet);
/* Edits theSet in place, keeping what both sets contain; theOtherSet is const and is left as it
   was. */
void CFCharacterSetIntersect(CFMutableCharacterSetRef theSet, CFCharacterSetRef theOtherSet);
void CFCharacterSetInvert(CFMutableCharacterSetRef theSet);

/* ---- attributed strings ---- */
typedef const struct __CFAttributedString *CFAttributedStringRef;
typedef struct __CFAttributedString *CFMutableAttributedStringRef;
CFTypeID CFAttributedStringGetTypeID(void);
/* The one dictionary applies to the whole string. Differing attributes for parts of the text need
   a mutable copy and the range-based setters. */
CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef alloc, CFStringRef str, CFDictionaryRef attributes);
CFAttributedStringRef CFAttributedStringCreateWithSubstring(CFAllocatorRef alloc, CFAttributedStringRef aStr, CFRange range);
CFAttributedStringRef CFAttributedStringCreateCopy(CFAllocatorRef alloc, CFAttributedStringRef aStr);
CFStringRef CFAttributedStringGetString(CFAttributedStringRef aStr);
CFIndex CFAttributedStringGetLength(CFAttributedStringRef aStr);
/* The index must lie below the length. The range written back is a run around loc with the same
   attributes, but it need not be the longest such run, so a loop should continue from its end
   rather than assume the next run differs. */
CFDictionaryRef CFAttributedStringGetAttributes(CFAttributedStringRef aStr, CFIndex loc, CFRange *effectiveRange);
CFTypeRef CFAttributedStringGetAttribute(CFAttributedStringRef aStr, CFIndex loc, CFStringRef attrName,
                                         CFRange *effectiveRange);
/* Costs more than the plain lookup because neighbouring runs are merged while their attributes are
   equal. The result is clipped to inRange: if the attributes hold over 0 to 20 and inRange is {5,
   10}, the answer is {5, 10}. */
CFDictionaryRef CFAttributedStringGetAttributesAndLongestEffectiveRange(CFAttributedStringRef aStr, CFIndex loc,
                                                                        CFRange inRange, CFRange *longestEffectiveRange);
CFTypeRef CFAttributedStringGetAttributeAndLongestEffectiveRange(CFAttributedStringRef aStr, CFIndex loc,
                                                                 CFStringRef attrName, CFRange inRange,
                                                                 CFRange *longestEffectiveRange);
CFMutableAttributedStringRef CFAttributedStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                                                 CFAttributedStringRef aStr);
CFMutableAttributedStringRef CFAttributedStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
/* The lengths may differ, so indexes after the range shift. Replacing {2, 3} by a five-character
   string moves later text up by 2, and ranges saved before the call become stale. */
void CFAttributedStringReplaceString(CFMutableAttributedStringRef aStr, CFRange range, CFStringRef replacement);
CFMutableStringRef CFAttributedStringGetMutableString(CFMutableAttributedStringRef aStr);
/* With clearOtherAttributes true the dictionary replaces what the range had; with false it is
   merged in, and keys it does not mention keep their values. */
void CFAttributedStringSetAttributes(CFMutableAttributedStringRef aStr, CFRange range, CFDictionaryRef replacement,
                                     Boolean clearOtherAttributes);
void CFAttributedStringSetAttribute(CFMutableAttributedStringRef aStr, CFRange range, CFStringRef attrName,
                                    CFTypeRef value);
void CFAttributedStringRemoveAttribute(CFMutableAttributedStringRef aStr, CFRange range, CFStringRef attrName);
void CFAttributedStringReplaceAttributedString(CFMutableAttributedStringRef aStr, CFRange range,
                                               CFAttributedStringRef replacement);
/* Brackets a batch of edits so that internal tidying can wait until the matching end call. The
   pairs nest, so an early return between them leaves the string in its editing state. */
void CFAttributedStringBeginEditing(CFMutableAttributedStringRef aStr);
void CFAttributedStringEndEditing(CFMutableAttributedStringRef aStr);

/* ---- string tokenizers ---- */
typedef struct __CFStringTokenizer *CFStringTokenizerRef;
typedef CFOptionFlags CFStringTokenizerTokenType;
/* The unit is a small number in the low bits and the attribute requests are flags from bit 16 up,
   so one options word carries both. Word units with language detection is 0 | 0x20000. Pick one
   unit only: ORing 1 and 2 gives 3, which means line breaks. */
enum {
    kCFStringTokenizerUnitWord = 0,
    kCFStringTokenizerUnitSentence = 1,
    kCFStringTokenizerUnitParagraph = 2,
    kCFStringTokenizerUnitLineBreak = 3,
    kCFStringTokenizerUnitWordBoundary = 4,
    kCFStringTokenizerAttributeLatinTranscription = 1UL << 16,
    kCFStringTokenizerAttributeLanguage = 1UL << 17
};
/* None is 0, so an advance call can serve directly as a loop condition. Other results are bit sets
   and must be tested with a mask: a normal token with subtokens is 1 | 2 = 3, which equals neither
   constant. */
enum {
    kCFStringTokenizerTokenNone = 0,
    kCFStringTokenizerTokenNormal = 1UL << 0,
    kCFStringTokenizerTokenHasSubTokensMask = 1UL << 1,
    kCFStringTokenizerTokenHasDerivedSubTokensMask = 1UL << 2,
    kCFStringTokenizerTokenHasHasNumbersMask = 1UL << 3,
    kCFStringTokenizerTokenHasNonLettersMask = 1UL << 4,
    kCFStringTokenizerTokenIsCJWordMask = 1UL << 5
};
CFTypeID CFStringTokenizerGetTypeID(void);
CFStringRef CFStringTokenizerCopyBestStringLanguage(CFStringRef string, CFRange range);
/* The new tokenizer has no current token until it is advanced or sent to an index. The range
   limits which part of the string is tokenized. */
CFStringTokenizerRef CFStringTokenizerCreate(CFAllocatorRef alloc, CFStringRef string, CFRange range,
                                             CFOptionFlags options, CFLocaleRef locale);
/* Replaces the text and forgets the position, so the tokenizer must be advanced again before a
   range is read. */
void CFStringTokenizerSetString(CFStringTokenizerRef tokenizer, CFStringRef string, CFRange range);
CFStringTokenizerTokenType CFStringTokenizerGoToTokenAtIndex(CFStringTokenizerRef tokenizer, CFIndex index);
CFStringTokenizerTokenType CFStringTokenizerAdvanceToNextToken(CFStringTokenizerRef tokenizer);
/* Gives location kCFNotFound and length 0 when there is no current token; check this before using
   the range to cut a substring. */
CFRange CFStringTokenizerGetCurrentTokenRange(CFStringTokenizerRef tokenizer);
CFTypeRef CFStringTokenizerCopyCurrentTokenAttribute(CFStringTokenizerRef tokenizer, CFOptionFlags attribute);
CFIndex CFStringTokenizerGetCurrentSubTokens(CFStringTokenizerRef tokenizer, CFRange *ranges, CFIndex maxRangeLength,
                                             CFMutableArrayRef derivedSubTokens);
Boolean CFStringIsHyphenationAvailableForLocale(CFLocaleRef locale);
/* Looks for a break before location and answers kCFNotFound when there is none. */
CFIndex CFStringGetHyphenationLocationBeforeIndex(CFStringRef string, CFIndex location, CFRange limitRange,
                                                  CFOptionFlags options, CFLocaleRef locale, UTF32Char *character);

/* ---- property lists ---- */
/* The streams are named by their structures, so this header and the streams' own agree. */
struct __CFReadStream;
/* Declared at file scope on purpose. A structure first named inside a parameter list would be
   local to that prototype, and the stream pointers passed by callers would then have an
   incompatible type. */
struct __CFWriteStream;
typedef CFIndex CFPropertyListFormat;
/* One format applies at a time; these are not flags. When reading, the format pointer is an output
   that reports what was detected. */
enum {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200
};
/* The levels build on each other: 1 makes arrays and dictionaries mutable, and 2 also makes the
   strings and data inside them mutable. */
enum {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2
};
/* NULL means failure. An error stored through the last argument is then owned by the caller and
   must be released. */
CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef propertyList, CFPropertyListFormat format,
                                   CFOptionFlags options, CFErrorRef *error);
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat *format, CFErrorRef *error);
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData, CFOptionFlags mutabilityOption,
                                                  CFStringRef *errorString);
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList);
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption);
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);
/* Returns the number of bytes written, with 0 for failure. */
CFIndex CFPropertyListWrite(CFPropertyListRef propertyList, struct __CFWriteStream *stream, CFPropertyListFormat format,
                            CFOptionFlags options, CFErrorRef *error);
CFIndex CFPropertyListWriteToStream(CFPropertyListRef propertyList, struct __CFWriteStream *stream, CFPropertyListFormat format,
                                    CFStringRef *errorString);
/* A streamLength of 0 reads to the end of the stream; another value bounds how many bytes are
   taken. */
CFPropertyListRef CFPropertyListCreateWithStream(CFAllocatorRef allocator, struct __CFReadStream *stream, CFIndex streamLength,
                                                 CFOptionFlags options, CFPropertyListFormat *format, CFErrorRef *error);
CFPropertyListRef CFPropertyListCreateFromStream(CFAllocatorRef allocator, struct __CFReadStream *stream, CFIndex streamLength,
                                                 CFOptionFlags mutabilityOption, CFPropertyListFormat *format,
                                                 CFStringRef *errorString);

/* ---- debugging, allocators and plug-ins ---- */
void CFShowStr(CFStringRef str);
void CFAllocatorGetContext(CFAllocatorRef allocator, CFAllocatorContext *context);
/* Shares the bundle's structure tag, so a plug-in is a view of a bundle rather than a separate
   kind of object. The two Get conversions below hand out no new reference. */
typedef struct __CFBundle *CFPlugInRef;
CFPlugInRef CFBundleGetPlugIn(CFBundleRef bundle);
CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);
CFTypeID CFPlugInGetTypeID(void);

#ifdef __cplusplus
}
#endif
#endif
