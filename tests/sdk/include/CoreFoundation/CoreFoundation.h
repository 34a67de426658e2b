/* Guest SDK: the CoreFoundation C interface as far as the system answers it. */
#ifndef _VH_COREFOUNDATION_H
#define _VH_COREFOUNDATION_H
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lays down the base types, constants and prototypes on which the other CoreFoundation headers
   rest. Objects are opaque pointers with a reference count: Create and Copy functions hand over a
   reference, Get functions lend one, and CFRetain and CFRelease adjust it. Strings, numbers, data
   and collections follow this one pattern, with an allocator as first argument when something is
   created. The two includes at the end come after these declarations because those headers need
   them; the include guard is already set then, so a header that includes this one back gets
   nothing twice. */
typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
/* One UTF-16 code unit, not necessarily a whole character. Code points above U+FFFF take two. */
typedef uint16_t UniChar;
/* Signed, so that -1 can mean not found. It follows the width of long: 64 bits on LP64 systems and
   32 bits on 32-bit ones, so do not store it in an int. */
typedef signed long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
/* The generic reference. Being a const void pointer, it accepts the typed references without a
   cast, and the compiler will not notice if the wrong kind of object is passed. */
typedef const void *CFTypeRef;
/* A start and a count, not a start and an end: {2, 3} covers indexes 2, 3 and 4. A length of 0 is
   valid and marks a position between elements. */
typedef struct { CFIndex location; CFIndex length; } CFRange;
/* Static inline gives each including source file its own copy, so no library symbol is needed and
   multiple inclusion causes no link conflict. */
static inline CFRange CFRangeMake(CFIndex loc, CFIndex len) { CFRange r = {loc, len}; return r; }
typedef CFIndex CFComparisonResult;
enum { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };
/* Returns negative, zero or positive order for the two values; context is passed through untouched
   from the sort or search call. The answers must be consistent, or the sorted order is undefined. */
typedef CFComparisonResult (*CFComparatorFunction)(const void *val1, const void *val2, void *context);
/* The cast keeps the constant as wide as CFIndex, and the outer parentheses keep it whole inside
   larger expressions. */
#define kCFNotFound ((CFIndex)-1)

typedef const struct __CFAllocator *CFAllocatorRef;
#ifndef _VH_CFSTRINGREF_DEFINED
#define _VH_CFSTRINGREF_DEFINED
/* The guard macro lets another header supply the same typedef on its own. Repeating a typedef is
   an error before C11, so whichever header comes first defines it and the other skips it. */
typedef const struct __CFString *CFStringRef;
#endif
/* Points to the same structure as CFStringRef but without const. A mutable reference therefore
   passes implicitly where an immutable one is expected, while the opposite direction needs a cast.
   The other mutable types here work the same way. */
typedef struct __CFString *CFMutableStringRef;
typedef const struct __CFNumber *CFNumberRef;
typedef const struct __CFBoolean *CFBooleanRef;
#ifndef _VH_CFDATAREF_DEFINED
#define _VH_CFDATAREF_DEFINED
typedef const struct __CFData *CFDataRef;
#endif
typedef struct __CFData *CFMutableDataRef;
typedef const struct __CFArray *CFArrayRef;
typedef struct __CFArray *CFMutableArrayRef;
typedef const struct __CFDictionary *CFDictionaryRef;
typedef struct __CFDictionary *CFMutableDictionaryRef;
typedef const struct __CFBitVector *CFBitVectorRef;
typedef struct __CFBitVector *CFMutableBitVectorRef;
typedef const struct __CFLocale *CFLocaleRef;
typedef const struct __CFNull *CFNullRef;
typedef UInt32 CFBit;

extern const CFAllocatorRef kCFAllocatorDefault;
/* Allocates nothing and frees nothing. It is the deallocator to pass to the NoCopy functions when
   the buffer is static or owned by the caller. */
extern const CFAllocatorRef kCFAllocatorNull;
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorMalloc;
extern const CFAllocatorRef kCFAllocatorMallocZone;
/* A marker for the first argument of CFAllocatorCreate: the new allocator object is then itself
   allocated through the functions in the given context. */
extern const CFAllocatorRef kCFAllocatorUseContext;
/* Supplies the functions of a custom allocator. The info pointer is handed to each of them as its
   last or only argument, so one set of functions can serve several pools. */
typedef struct {
    CFIndex version;
    void *info;
    /* Retain and release manage the lifetime of info, not of the memory blocks. They may be NULL
       when info needs no reference counting. */
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    const void *(*copyDescription)(const void *info);
    /* The size is signed, and hint carries flags that an implementation may ignore. NULL reports
       that the request could not be met. */
    void *(*allocate)(CFIndex allocSize, CFOptionFlags hint, void *info);
    void *(*reallocate)(void *ptr, CFIndex newsize, CFOptionFlags hint, void *info);
    void (*deallocate)(void *ptr, void *info);
    CFIndex (*preferredSize)(CFIndex size, CFOptionFlags hint, void *info);
} CFAllocatorContext;
CFAllocatorRef CFAllocatorCreate(CFAllocatorRef allocator, CFAllocatorContext *context);
void *CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
/* May move the block, so the old pointer must not be used after success; store the result in a
   separate variable to keep the old block reachable on failure. */
void *CFAllocatorReallocate(CFAllocatorRef allocator, void *ptr, CFIndex newsize, CFOptionFlags hint);
/* Must be given the allocator that produced the block, since a different one would not recognise
   the memory. */
void CFAllocatorDeallocate(CFAllocatorRef allocator, void *ptr);
CFIndex CFAllocatorGetPreferredSizeForSize(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
CFAllocatorRef CFAllocatorGetDefault(void);
/* Sets the default for the current thread, so objects created with the default allocator
   afterwards come from it. */
void CFAllocatorSetDefault(CFAllocatorRef allocator);
CFTypeID CFAllocatorGetTypeID(void);

/* Returns its argument, which allows retain and assignment in one expression. Balance it with one
   CFRelease, and do not pass NULL. */
CFTypeRef CFRetain(CFTypeRef cf);
/* The object may be destroyed here, and with it pointers borrowed from it, such as a string's
   character pointer. NULL must be tested for beforehand. */
void CFRelease(CFTypeRef cf);
/* Compare the result with a GetTypeID function to check what a generic reference holds before
   casting it, for example a value taken from a property list. */
CFTypeID CFGetTypeID(CFTypeRef cf);
CFTypeRef CFMakeCollectable(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
/* Objects that are equal under CFEqual have the same hash, but the reverse does not hold, so a
   match still needs CFEqual. */
CFHashCode CFHash(CFTypeRef cf);
CFStringRef CFCopyDescription(CFTypeRef cf);
void CFShow(CFTypeRef obj);

/* ---- strings ---- */
typedef UInt32 CFStringEncoding;
/* The Unicode forms share the low part 0x0100 and differ in the bits from 26 up. UTF-8 is 2 << 26
   | 0x0100 = 0x08000100. Unicode and UTF16 are the same value, so a switch cannot list both. */
enum {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingNextStepLatin = 0x0B01,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingNonLossyASCII = 0x0BFF,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0C000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1C000100
};
/* Marks a failed conversion between encoding systems. It cannot be confused with MacRoman, which
   is 0 and a valid encoding. */
#define kCFStringEncodingInvalidId (0xffffffffU)
typedef CFOptionFlags CFStringCompareFlags;
/* Bits to combine with OR: ignoring case and ordering digits by value is 1 | 64 = 65. With the
   numeric flag "file2" sorts before "file10"; without it the character '1' puts "file10" first. */
enum {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64
};
/* The empty literals around s join with it at compile time, so anything other than a string
   literal is a syntax error. The result is a constant object that lives as long as the program and
   is not owned by the caller. */
#define CFSTR(s) ((CFStringRef)__builtin___CFStringMakeConstantString("" s ""))

CFTypeID CFStringGetTypeID(void);
/* The bytes must be valid in the given encoding; otherwise the result is NULL, which has to be
   checked before the string is used or released. */
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char *cStr, CFStringEncoding encoding);
/* The buffer must stay valid and unchanged for the life of the string. The deallocator is applied
   to it at the end: NULL means the default allocator, so pass kCFAllocatorNull for memory that is
   not to be freed. */
CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char *cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator);
/* Takes a byte count and no terminator, so zero bytes may occur in the text. The last flag says
   whether a byte order mark at the front is to be interpreted. */
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8 *bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar *chars, CFIndex numChars);
/* Besides the printf forms, %@ prints a CF object. The format is a CFStringRef, so a C literal
   needs CFSTR around it. */
CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFTypeRef formatOptions, CFStringRef format, ...);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data, CFStringEncoding encoding);
/* The loss byte replaces characters the encoding lacks. With 0 no replacement is allowed and such
   a character makes the result NULL: converting an accented letter to ASCII fails with 0 and gives
   '?' with '?'. */
CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef theString, CFStringEncoding encoding,
                                               UInt8 lossByte);
/* A maxLength of 0 means no limit. Another value is a ceiling that the caller must respect when
   appending, not just a size hint. */
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef theString);
/* Adjacent separators produce empty strings, so field positions are kept: "a,,b" split at ","
   gives "a", "" and "b". */
CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef theString,
                                                  CFStringRef separatorString);
/* Counts UTF-16 units, not characters or bytes. A single U+1F600 has length 2. */
CFIndex CFStringGetLength(CFStringRef theString);
/* Writes range.length units and no terminator. The buffer must hold that many, and the range must
   lie inside the string. */
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer);
/* NULL is a normal answer when the text is not stored as UTF-16. Callers need a fallback through
   CFStringGetCharacters, and a pointer obtained is borrowed and ends with the next change to the
   string. */
const UniChar *CFStringGetCharactersPtr(CFStringRef theString);
void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement);
/* The index may equal the length, which appends. */
void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
void CFStringDelete(CFMutableStringRef theString, CFRange range);
void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
/* The string edits the caller's buffer directly, up to capacity units. If it must grow further,
   the given allocator provides the new buffer; with kCFAllocatorNull the caller has to keep edits
   within the capacity. */
CFMutableStringRef CFStringCreateMutableWithExternalCharactersNoCopy(CFAllocatorRef alloc, UniChar *chars,
                                                                    CFIndex numChars, CFIndex capacity,
                                                                    CFAllocatorRef externalCharactersAllocator);
void CFStringSetExternalCharactersNoCopy(CFMutableStringRef theString, UniChar *chars, CFIndex length,
                                         CFIndex capacity);
/* The size counts the terminating zero. "abc" in ASCII needs 4 bytes, and with 3 the call returns
   false, after which the buffer must not be read as a result. */
Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize, CFStringEncoding encoding);
const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
/* Returns how many characters were converted, while usedBufLen receives the number of bytes. A
   NULL buffer only measures, so call once for the size, allocate, and call again. A result below
   range.length means conversion stopped early and can continue from there. */
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8 *buffer, CFIndex maxBufLen, CFIndex *usedBufLen);
/* A worst case without the terminator. Ten UTF-16 units need up to 30 bytes in UTF-8, so allocate
   31 for a C string. */
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
CFStringEncoding CFStringGetFastestEncoding(CFStringRef theString);
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags compareOptions);
Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);
void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar *chars, CFIndex numChars);
void CFStringAppendFormat(CFMutableStringRef theString, CFTypeRef formatOptions, CFStringRef format, ...);
void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef locale);
void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef locale);
void CFStringCapitalize(CFMutableStringRef theString, CFLocaleRef locale);
/* Text without a leading number gives 0, the same as "0", so the result alone cannot show that
   parsing failed. */
SInt32 CFStringGetIntValue(CFStringRef str);
double CFStringGetDoubleValue(CFStringRef str);
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
void CFStringTrimWhitespace(CFMutableStringRef theString);
/* Removes whole occurrences of trimString from both ends; it is not a set of characters. Trimming
   "ab" from "ababxb" leaves "xb". */
void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString);
/* Only the reference type is needed here, for the search function below, so the structure stays
   undeclared beyond its name. */
typedef const struct __CFCharacterSet *CFCharacterSetRef;
typedef unsigned char *StringPtr;
typedef const unsigned char *ConstStringPtr;
typedef CFIndex CFStringNormalizationForm;
/* D splits characters and C joins them: an accented e is U+0065 U+0301 in D and U+00E9 in C. The K
   forms also replace compatibility characters, such as the fi ligature by two letters, which
   cannot be undone. */
enum {
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3
};
void CFStringAppendCString(CFMutableStringRef theString, const char *cStr, CFStringEncoding encoding);
/* A Pascal string begins with a length byte and has no terminator, so it holds at most 255 bytes. */
void CFStringAppendPascalString(CFMutableStringRef theString, ConstStringPtr pStr, CFStringEncoding encoding);
/* For functions that are themselves variadic. The list is consumed by the call, so use va_copy
   first if the arguments are needed again. */
void CFStringAppendFormatAndArguments(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format,
                                      va_list arguments);
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format,
                                                 va_list arguments);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStringPtr pStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithPascalStringNoCopy(CFAllocatorRef alloc, ConstStringPtr pStr, CFStringEncoding encoding,
                                                 CFAllocatorRef contentsDeallocator);
Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding);
ConstStringPtr CFStringGetPascalStringPtr(CFStringRef theString, CFStringEncoding encoding);
CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char *buffer);
/* Use this rather than a plain UTF-8 conversion for paths, since the file system form may
   decompose characters and so be longer. Size the buffer with the maximum-size function that
   follows. */
Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char *buffer, CFIndex maxBufLen);
CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string);
CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8 *bytes, CFIndex numBytes,
                                          CFStringEncoding encoding, Boolean isExternalRepresentation,
                                          CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef alloc, const UniChar *chars, CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray, CFStringRef separatorString);
/* The range applies to theString1 alone; theString2 is compared as a whole. The range has to lie
   within the first string. */
CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2, CFRange rangeToCompare,
                                              CFOptionFlags compareOptions);
CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef theString1, CFStringRef theString2,
                                                       CFRange rangeToCompare, CFOptionFlags compareOptions,
                                                       CFLocaleRef locale);
/* Searches the whole string and reports a miss as location kCFNotFound with length 0. Test the
   location, because the length found can differ from that of stringToFind under nonliteral
   matching. */
CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFOptionFlags compareOptions);
/* The boolean reports success and the range goes to result, which may be NULL when only presence
   matters. To find the next match, start rangeToSearch after the previous one ends. */
Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFOptionFlags searchOptions, CFRange *result);
Boolean CFStringFindWithOptionsAndLocale(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch,
                                         CFOptionFlags searchOptions, CFLocaleRef locale, CFRange *result);
Boolean CFStringFindCharacterFromSet(CFStringRef theString, CFCharacterSetRef theSet, CFRange rangeToSearch,
                                     CFOptionFlags searchOptions, CFRange *result);
/* The elements are pointers to CFRange structures, not CF objects, so they must not be retained or
   printed as such. They belong to the array and end with it. No match gives NULL rather than an
   empty array. */
CFArrayRef CFStringCreateArrayWithFindResults(CFAllocatorRef alloc, CFStringRef theString, CFStringRef stringToFind,
                                              CFRange rangeToSearch, CFOptionFlags compareOptions);
/* Returns the number of replacements. The string's length may change, so lengths read before the
   call are stale. */
CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind, CFStringRef replacementString,
                               CFRange rangeToSearch, CFOptionFlags compareOptions);
/* The end index lies after the line terminator and the contents end before it. For "ab\ncd" with
   range {0, 1} the line begins at 0, ends at 3 and its contents end at 2. Outputs that are not
   needed may be NULL. */
void CFStringGetLineBounds(CFStringRef theString, CFRange range, CFIndex *lineBeginIndex, CFIndex *lineEndIndex,
                           CFIndex *contentsEndIndex);
void CFStringGetParagraphBounds(CFStringRef string, CFRange range, CFIndex *parBeginIndex, CFIndex *parEndIndex,
                                CFIndex *contentsEndIndex);
/* Keeps a cut from splitting what the reader sees as one character. For e followed by U+0301,
   index 0 and index 1 both give {0, 2}. */
CFRange CFStringGetRangeOfComposedCharactersAtIndex(CFStringRef theString, CFIndex theIndex);
/* Sets an exact length: "12" padded with "0" to 5 becomes "12000", and a length below the current
   one truncates. indexIntoPad selects where in padString filling begins. */
void CFStringPad(CFMutableStringRef theString, CFStringRef padString, CFIndex length, CFIndex indexIntoPad);
void CFStringFold(CFMutableStringRef theString, CFOptionFlags theFlags, CFLocaleRef theLocale);
void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm);
/* The range is input and output, updated because the text may change length. NULL means the whole
   string. With reverse set, the inverse transform is used, and false is returned when it does not
   exist or cannot be applied. */
Boolean CFStringTransform(CFMutableStringRef string, CFRange *range, CFStringRef transform, Boolean reverse);
extern const CFStringRef kCFStringTransformStripCombiningMarks;
extern const CFStringRef kCFStringTransformToLatin;
extern const CFStringRef kCFStringTransformFullwidthHalfwidth;
extern const CFStringRef kCFStringTransformLatinKatakana;
extern const CFStringRef kCFStringTransformLatinHiragana;
extern const CFStringRef kCFStringTransformHiraganaKatakana;
extern const CFStringRef kCFStringTransformMandarinLatin;
extern const CFStringRef kCFStringTransformLatinHangul;
extern const CFStringRef kCFStringTransformLatinArabic;
extern const CFStringRef kCFStringTransformLatinHebrew;
extern const CFStringRef kCFStringTransformLatinThai;
extern const CFStringRef kCFStringTransformLatinCyrillic;
extern const CFStringRef kCFStringTransformLatinGreek;
extern const CFStringRef kCFStringTransformToXMLHex;
extern const CFStringRef kCFStringTransformToUnicodeName;
extern const CFStringRef kCFStringTransformStripDiacritics;
UInt32 CFStringConvertEncodingToWindowsCodepage(CFStringEncoding encoding);
CFStringEncoding CFStringConvertWindowsCodepageToEncoding(UInt32 codepage);
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
/* The array ends with kCFStringEncodingInvalidId, so loop until that value. It is shared storage
   and must not be freed. */
const CFStringEncoding *CFStringGetListOfAvailableEncodings(void);
CFStringEncoding CFStringGetSystemEncoding(void);
CFStringEncoding CFStringGetSmallestEncoding(CFStringRef theString);
CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding);
CFStringRef CFStringGetNameOfEncoding(CFStringEncoding encoding);
/* Borrowed despite being a conversion: the name contains no Create or Copy, so the caller does not
   release it. */
CFStringRef CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding);
CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef theString);
/* Foundation numbers encodings differently, with UTF-8 as 4. Passing a value of one system to the
   other selects a wrong encoding without an error. */
UInt32 CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding);
CFStringEncoding CFStringConvertNSStringEncodingToEncoding(UInt32 encoding);
/* Characters legal in a URL stay as they are unless named in the second list. A space becomes %20,
   but '&' inside a query value is kept unless listed there. The encoding decides the escaped
   bytes. */
CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                   CFStringRef charactersToLeaveUnescaped,
                                                   CFStringRef legalURLCharactersToBeEscaped,
                                                   CFStringEncoding encoding);

/* ---- numbers and booleans ---- */
typedef CFIndex CFNumberType;
/* Values 1 to 6 name fixed sizes and 7 to 13 name C types whose size depends on the platform. The
   type tells the callee how many bytes to read or write through valuePtr, so it must match the
   variable. MaxType repeats the last value, 16, as an upper bound. */
enum {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16
};
/* The two booleans are single shared objects, so comparing the pointer with them is enough. */
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
extern const CFNumberRef kCFNumberNaN;
extern const CFNumberRef kCFNumberPositiveInfinity;
extern const CFNumberRef kCFNumberNegativeInfinity;
/* Stands for an absent value inside collections that retain their contents, where a NULL pointer
   cannot be stored. */
extern const CFNullRef kCFNull;
extern const double kCFCoreFoundationVersionNumber;

CFTypeID CFNumberGetTypeID(void);
CFTypeID CFBooleanGetTypeID(void);
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void *valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);
/* Returns false when the conversion loses information, for example 300 into an 8-bit type. Check
   the result before relying on the stored number. */
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr);
Boolean CFBooleanGetValue(CFBooleanRef boolean);

/* ---- number formatters ---- */
typedef struct __CFNumberFormatter *CFNumberFormatterRef;
typedef CFIndex CFNumberFormatterStyle;
enum {
    kCFNumberFormatterNoStyle = 0, kCFNumberFormatterDecimalStyle = 1, kCFNumberFormatterCurrencyStyle = 2,
    kCFNumberFormatterPercentStyle = 3, kCFNumberFormatterScientificStyle = 4, kCFNumberFormatterSpellOutStyle = 5
};
CFLocaleRef CFLocaleGetSystem(void);
CFTypeID CFNumberFormatterGetTypeID(void);
CFLocaleRef CFNumberFormatterGetLocale(CFNumberFormatterRef formatter);
CFNumberFormatterStyle CFNumberFormatterGetStyle(CFNumberFormatterRef formatter);
CFStringRef CFNumberFormatterGetFormat(CFNumberFormatterRef formatter);
void CFNumberFormatterSetFormat(CFNumberFormatterRef formatter, CFStringRef formatString);
CFStringRef CFNumberFormatterCreateStringWithNumber(CFAllocatorRef allocator, CFNumberFormatterRef formatter,
                                                    CFNumberRef number);
CFTypeRef CFNumberFormatterCopyProperty(CFNumberFormatterRef formatter, CFStringRef key);
void CFNumberFormatterSetProperty(CFNumberFormatterRef formatter, CFStringRef key, CFTypeRef value);
/* Keys for the property functions above. The value type depends on the key: separators and codes
   are strings, digit counts are numbers and switches are booleans. */
extern const CFStringRef kCFNumberFormatterCurrencyCode, kCFNumberFormatterDecimalSeparator;
extern const CFStringRef kCFNumberFormatterGroupingSeparator, kCFNumberFormatterUseGroupingSeparator;
extern const CFStringRef kCFNumberFormatterMinFractionDigits, kCFNumberFormatterMaxFractionDigits;
extern const CFStringRef kCFNumberFormatterPositivePrefix, kCFNumberFormatterDefaultFormat;
extern const CFStringRef kCFNumberFormatterRoundingIncrement, kCFNumberFormatterIsLenient;
CFStringRef CFNumberFormatterCreateStringWithValue(CFAllocatorRef allocator, CFNumberFormatterRef formatter,
                                                   CFNumberType numberType, const void *valuePtr);
CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale,
                                             CFNumberFormatterStyle style);
/* A non-NULL range limits the text to parse on entry and reports what was consumed on return, so a
   caller can detect trailing characters. */
Boolean CFNumberFormatterGetValueFromString(CFNumberFormatterRef formatter, CFStringRef string, CFRange *rangep,
                                            CFNumberType numberType, void *valuePtr);

/* ---- data ---- */
CFTypeID CFDataGetTypeID(void);
/* Copies the bytes, so the caller may reuse or free its buffer at once. */
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8 *bytes, CFIndex length);
/* Keeps the caller's pointer instead of copying. The memory must outlive the object, and passing
   NULL as deallocator frees it with the default allocator, which is wrong for a stack or static
   buffer. */
CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef allocator, const UInt8 *bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
CFIndex CFDataGetLength(CFDataRef theData);
/* Borrowed from the object and without a terminator; use it together with CFDataGetLength. For
   mutable data, changing the length may move the bytes, so fetch the pointer again. */
const UInt8 *CFDataGetBytePtr(CFDataRef theData);
void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8 *buffer);
void CFDataAppendBytes(CFMutableDataRef theData, const UInt8 *bytes, CFIndex length);
CFDataRef CFDataCreateCopy(CFAllocatorRef allocator, CFDataRef theData);
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFDataRef theData);
UInt8 *CFDataGetMutableBytePtr(CFMutableDataRef theData);
/* Growing adds zero bytes and shrinking cuts the tail. */
void CFDataSetLength(CFMutableDataRef theData, CFIndex length);
void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength);
/* Covers insertion and deletion too. A range of length 0 inserts before its location, and a
   newLength of 0 removes the range. */
void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8 *newBytes, CFIndex newLength);
void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range);
enum { kCFDataSearchBackwards = 1, kCFDataSearchAnchored = 2 };
/* A miss gives location kCFNotFound. With the anchored flag a match is accepted only at the start
   of the range, or at its end when combined with backwards. */
CFRange CFDataFind(CFDataRef theData, CFDataRef dataToFind, CFRange searchRange, CFOptionFlags compareOptions);
CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void *context);
CFIndex CFNumberGetByteSize(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);

/* ---- arrays ---- */
typedef struct {
    CFIndex version;
    /* The callbacks are declared as untyped pointers, so the compiler does not check their
       signatures. They are nonetheless called as functions, and retain may be NULL when elements
       need no ownership. */
    const void *retain;
    const void *release;
    const void *copyDescription;
    /* When NULL, elements are compared by address, so two equal strings held as separate objects
       would not match. */
    const void *equal;
} CFArrayCallBacks;
/* Use this for CF objects: elements are retained on entry and released on removal. Passing NULL
   callbacks instead stores bare pointers, and the caller must keep the elements alive. */
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void **values, CFIndex numValues,
                         const CFArrayCallBacks *callBacks);
/* A capacity of 0 leaves the size unlimited. */
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFArrayCallBacks *callBacks);
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFArrayRef theArray);
CFIndex CFArrayGetCount(CFArrayRef theArray);
/* The result is borrowed and the index must be below the count. Retain it before removing the
   element or releasing the array. */
const void *CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
void CFArrayAppendValue(CFMutableArrayRef theArray, const void *value);
/* Elements from idx on move up by one. An index equal to the count appends. */
void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void *value);
void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void *value);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx);
void CFArrayRemoveAllValues(CFMutableArrayRef theArray);
/* The counts may differ, so this can insert, delete or replace. Range {1, 2} with three new values
   makes the array one longer. */
void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void **newValues, CFIndex newCount);
void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void **values);
void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange);
/* Sorts only the given range; pass {0, count} for the whole array. */
void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator, void *context);
typedef void (*CFArrayApplierFunction)(const void *value, void *context);
typedef void (*CFDictionaryApplierFunction)(const void *key, const void *value, void *context);
CFTypeID CFArrayGetTypeID(void);
CFTypeID CFDictionaryGetTypeID(void);
Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void *value);
CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void *value);
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void *value);
CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void *value);
void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier, void *context);
/* The range must already be sorted by the same comparator. The result is an insertion position
   when the value is absent, possibly past the end of the range, so check the bounds and compare
   the element before treating it as a match. */
CFIndex CFArrayBSearchValues(CFArrayRef theArray, CFRange range, const void *value, CFComparatorFunction comparator,
                             void *context);
CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef theArray);
void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2);

/* ---- dictionaries ---- */
typedef struct {
    CFIndex version;
    const void *retain;
    const void *release;
    const void *copyDescription;
    const void *equal;
    /* Must agree with equal: keys that compare equal need the same hash, or lookups miss them.
       With NULL the pointer itself is hashed. */
    const void *hash;
} CFDictionaryKeyCallBacks;
typedef struct {
    CFIndex version;
    const void *retain;
    const void *release;
    const void *copyDescription;
    const void *equal;
} CFDictionaryValueCallBacks;
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
/* Copies string keys on entry, so a mutable string used as a key can be changed afterwards without
   spoiling the table. */
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

/* Keys and values are parallel arrays: keys[i] belongs to values[i], and both need numValues
   entries. */
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void **keys, const void **values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks *keyCallBacks,
                                   const CFDictionaryValueCallBacks *valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks *keyCallBacks,
                                                 const CFDictionaryValueCallBacks *valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
/* NULL can mean a missing key or a stored NULL. Where values may be NULL, use the IfPresent
   variant, whose boolean tells the cases apart. */
const void *CFDictionaryGetValue(CFDictionaryRef theDict, const void *key);
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void *key, const void **value);
void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key, const void *value);
/* Does nothing when the key exists. Set writes in either case, and Replace writes only when the
   key exists, so the choice decides who wins for a duplicate key. */
void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void *key, const void *value);
void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void *key, const void *value);
Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void *key);
/* The order is unspecified, but both arrays use the same one. Each must have room for
   CFDictionaryGetCount entries; pass NULL for one that is not wanted. */
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void **keys, const void **values);
/* The dictionary must not be changed from inside the applier. Collect the keys first and edit
   after the call returns. */
void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void *context);
Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void *value);
CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void *key);
CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void *value);
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef theDict);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFDictionaryRef theDict);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);
void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void *key);

/* ---- bit vectors ---- */
CFBitVectorRef CFBitVectorCreate(CFAllocatorRef allocator, const UInt8 *bytes, CFIndex numBits);
CFMutableBitVectorRef CFBitVectorCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFBitVectorRef bv);
CFIndex CFBitVectorGetCount(CFBitVectorRef bv);
/* Bits are numbered from the most significant end of each byte, so in the single byte 0x80 bit 0
   is 1 and the rest are 0. */
CFBit CFBitVectorGetBitAtIndex(CFBitVectorRef bv, CFIndex idx);
void CFBitVectorSetBitAtIndex(CFMutableBitVectorRef bv, CFIndex idx, CFBit value);
/* Growing adds zero bits. A mutable vector starts empty, so its count must be set before bits are
   set by index. */
void CFBitVectorSetCount(CFMutableBitVectorRef bv, CFIndex count);
CFBitVectorRef CFBitVectorCreateCopy(CFAllocatorRef allocator, CFBitVectorRef bv);
CFMutableBitVectorRef CFBitVectorCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
CFIndex CFBitVectorGetCountOfBit(CFBitVectorRef bv, CFRange range, CFBit value);
Boolean CFBitVectorContainsBit(CFBitVectorRef bv, CFRange range, CFBit value);
/* Returns an index in the vector, not relative to the range, and kCFNotFound when no such bit lies
   inside it. */
CFIndex CFBitVectorGetFirstIndexOfBit(CFBitVectorRef bv, CFRange range, CFBit value);
CFIndex CFBitVectorGetLastIndexOfBit(CFBitVectorRef bv, CFRange range, CFBit value);
void CFBitVectorFlipBitAtIndex(CFMutableBitVectorRef bv, CFIndex idx);
void CFBitVectorFlipBits(CFMutableBitVectorRef bv, CFRange range);
void CFBitVectorSetBits(CFMutableBitVectorRef bv, CFRange range, CFBit value);
void CFBitVectorSetAllBits(CFMutableBitVectorRef bv, CFBit value);
/* The buffer needs the bit count rounded up to bytes: 10 bits take (10 + 7) / 8 = 2. */
void CFBitVectorGetBits(CFBitVectorRef bv, CFRange range, UInt8 *bytes);
CFTypeID CFBitVectorGetTypeID(void);

/* ---- exported strings ---- */
extern const CFStringRef kCFRunLoopDefaultMode;
/* Names a group of modes rather than one. It can be used to register sources and timers, but a run
   loop cannot be run in it. */
extern const CFStringRef kCFRunLoopCommonModes;
extern const CFStringRef kCFPreferencesCurrentApplication;
extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFErrorDescriptionKey;
extern const CFStringRef kCFHTTPVersion1_0;
extern const CFStringRef kCFHTTPVersion1_1;
extern const CFStringRef kCFHTTPAuthenticationUsername;
extern const CFStringRef kCFStreamPropertyHTTPProxyHost;
/* An integer rather than a string like its neighbours: stream errors carry a numeric domain, so
   compare it with ==, not with CFEqual. */
extern const CFIndex kCFStreamErrorDomainHTTP;

#ifdef __cplusplus
}
#endif
#include <CoreFoundation/CFRunLoop.h>
#include <CoreFoundation/CFCollections.h>
#endif
