/* The methods later system versions added to the Foundation classes: block enumeration and tests,
   binary search, string initialisers and conversions, strings from URLs, subscripts, set
   additions and small conveniences. */
#ifndef VH_FOUNDATION_NSADDITIONS_H
#define VH_FOUNDATION_NSADDITIONS_H

#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#import <Foundation/NSURL.h>
#import <Foundation/NSThread.h>
#import <Foundation/NSBundle.h>
#import <Foundation/NSPredicate.h>
#import <Foundation/NSOperationQueue.h>
#import <Foundation/NSUserDefaults.h>

/* Extends the Foundation classes through categories, which add methods but no instance variables,
   and defines NSDecimal with the C functions that compute on it. Many methods are wider forms of
   ones in the base interfaces, taking a block, an options mask, a subrange, a URL or a locale.
   Decimal arithmetic has two layers: the C functions write to a caller's struct and return a
   status, while the NSDecimalNumber methods return objects and take rounding rules from a behavior
   object. Option constants are mostly single bits meant to be combined with |. */
enum {
    NSBinarySearchingFirstEqual = 1UL << 8,
    NSBinarySearchingLastEqual = 1UL << 9,
    NSBinarySearchingInsertionIndex = 1UL << 10,
};
/* A mask with the values 256, 512 and 1024. Combine NSBinarySearchingInsertionIndex with one of
   the other two to choose the side of a run of equal elements on which to insert. */
typedef NSUInteger NSBinarySearchingOptions;


/* The blocks receive a BOOL pointer for output only: setting *stop to YES ends the enumeration
   after the current call, and the rest of that call still runs. With concurrent options, blocks
   may overlap, so shared variables need their own locking. */
@interface NSArray (BlockAdditions)
- (NSUInteger)indexOfObjectPassingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesOfObjectsPassingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (void)enumerateObjectsWithOptions:(NSEnumerationOptions)opts
                         usingBlock:(void (^)(id obj, NSUInteger idx, BOOL *stop))block;
- (void)enumerateObjectsAtIndexes:(NSIndexSet *)indexes options:(NSEnumerationOptions)opts
                       usingBlock:(void (^)(id obj, NSUInteger idx, BOOL *stop))block;
- (NSUInteger)indexOfObject:(id)obj inSortedRange:(NSRange)range options:(NSBinarySearchingOptions)opts
            usingComparator:(NSComparator)cmp;
/* The range must already be sorted by the same comparator, or the search can miss an element that
   is present. In [10, 20, 20, 30], looking for 20 gives 1 with FirstEqual and 2 with LastEqual.
   Looking for 25 gives NSNotFound, but 3 with InsertionIndex. */
@end

@interface NSDictionary (BlockAdditions)
- (NSSet *)keysOfEntriesPassingTest:(BOOL (^)(id key, id obj, BOOL *stop))predicate;
- (NSArray *)objectsForKeys:(NSArray *)keys notFoundMarker:(id)marker;
- (NSString *)descriptionWithLocale:(id)locale;
/* objectsForKeys:notFoundMarker: returns one entry for each key, in key order, so results line up
   with the keys: for {a: 1} and keys [a, b], the result is [1, marker]. The marker must be a real
   object, since an array cannot hold nil. */
@end

@interface NSSet (Additions)
- (void)enumerateObjectsUsingBlock:(void (^)(id obj, BOOL *stop))block;
- (void)enumerateObjectsWithOptions:(NSEnumerationOptions)opts usingBlock:(void (^)(id obj, BOOL *stop))block;
- (NSSet *)objectsPassingTest:(BOOL (^)(id obj, BOOL *stop))predicate;
- (NSSet *)objectsWithOptions:(NSEnumerationOptions)opts passingTest:(BOOL (^)(id obj, BOOL *stop))predicate;
- (NSSet *)setByAddingObject:(id)object;
- (NSSet *)setByAddingObjectsFromSet:(NSSet *)other;
- (NSSet *)setByAddingObjectsFromArray:(NSArray *)other;
- (BOOL)intersectsSet:(NSSet *)other;
- (id)initWithSet:(NSSet *)set copyItems:(BOOL)flag;
- (NSString *)descriptionWithLocale:(id)locale;
/* The setByAdding methods return another set and leave the receiver alone. Equal members merge:
   {1, 2} plus [2, 3] has 3 members, not 4. With copyItems YES each member is sent copyWithZone:,
   so members must support NSCopying. */
@end

@interface NSMutableSet (Additions)
- (void)setSet:(NSSet *)other;
/* Replaces the whole contents, so old members not in the other set are gone afterwards; it is not
   a union. */
@end

@interface NSString (Additions)
+ (NSStringEncoding)defaultCStringEncoding;
+ (id)stringWithContentsOfURL:(NSURL *)url encoding:(NSStringEncoding)enc error:(NSError **)error;
+ (id)stringWithContentsOfURL:(NSURL *)url usedEncoding:(NSStringEncoding *)enc error:(NSError **)error;
+ (NSString *)stringWithFileSystemRepresentation:(const char *)bytes length:(NSUInteger)length;
- (id)initWithCString:(const char *)bytes;
- (id)initWithBytesNoCopy:(void *)bytes length:(NSUInteger)length encoding:(NSStringEncoding)encoding
             freeWhenDone:(BOOL)freeBuffer;
- (id)initWithCharactersNoCopy:(unichar *)characters length:(NSUInteger)length freeWhenDone:(BOOL)freeBuffer;
- (id)initWithContentsOfFile:(NSString *)path usedEncoding:(NSStringEncoding *)enc error:(NSError **)error;
- (id)initWithContentsOfURL:(NSURL *)url encoding:(NSStringEncoding)enc error:(NSError **)error;
- (const char *)cString;
- (BOOL)canBeConvertedToEncoding:(NSStringEncoding)encoding;
- (NSString *)stringByPaddingToLength:(NSUInteger)newLength withString:(NSString *)padString
                      startingAtIndex:(NSUInteger)padIndex;
- (NSString *)stringByRemovingPercentEncoding;
- (NSString *)stringByResolvingSymlinksInPath;
- (BOOL)containsString:(NSString *)other;
- (NSString *)lowercaseStringWithLocale:(id)locale;
- (void)enumerateLinesUsingBlock:(void (^)(NSString *line, BOOL *stop))block;
/* In the NoCopy forms, freeWhenDone YES hands the buffer to the string, which calls free, so it
   must come from malloc. With NO the caller must keep the buffer alive and unchanged while the
   string uses it. usedEncoding is an output, unlike encoding. Padding also truncates: "abc" to
   length 2 gives "ab", while to length 7 with "xyz" from index 1 it gives "abcyzxy". */
@end

@interface NSArray (Additions)
- (NSString *)descriptionWithLocale:(id)locale;
/* The locale is typed id, so callers may pass nil for a description that is not localized. */
@end

@interface NSNumber (Additions)
- (id)initWithLong:(long)value;
- (NSString *)descriptionWithLocale:(id)locale;
@end

typedef struct {
    /* The power of ten by which the mantissa is scaled, from -128 to 127. The explicit signed
       matters, because the signedness of a plain int bit-field is left to the compiler. 123.45 is
       stored as mantissa 12345 with exponent -2. */
    signed int _exponent : 8;
    /* How many elements of _mantissa are in use, 0 to 8, which fits in 4 bits. Elements past this
       count are not part of the value. */
    unsigned int _length : 4;
    /* The sign is kept here and not in the mantissa. With _length 0 it changes meaning: clear is
       zero, and set marks not-a-number. */
    unsigned int _isNegative : 1;
    /* Set when the mantissa has no trailing decimal zeros left to strip. Code that edits the
       mantissa by hand must clear it, or a later compaction may be skipped. */
    unsigned int _isCompact : 1;
    /* Fills the bit-fields up to 32 bits: 8 + 4 + 1 + 1 + 18. A new flag should take its bits from
       here, so that _mantissa keeps its offset. */
    unsigned int _reserved : 18;
    /* Base-65536 digits, least significant first. 100000 with exponent 0 is {34464, 1} with
       _length 2, since 1 * 65536 + 34464 = 100000. The eight elements hold 128 bits, enough for
       any 38-digit number. */
    unsigned short _mantissa[8];
} NSDecimal;
/* To one decimal place, 1.25 becomes 1.3 with Plain and Up and 1.2 with Down and Bankers. Bankers
   sends ties to the even digit, so 1.35 becomes 1.4. */
enum { NSRoundPlain = 0, NSRoundDown = 1, NSRoundUp = 2, NSRoundBankers = 3 };
typedef NSUInteger NSRoundingMode;
/* The largest value of a signed 16-bit short, so it fits the short returned by scale. It asks for
   no rounding to a fixed number of places and is not a real digit count. */
enum { NSDecimalNoScale = 32767 };
/* Success is 0, so a non-zero result can be tested directly. The others count up from 1 and are
   separate codes, not bits: compare with == and not with &. */
enum {
    NSCalculationNoError = 0,
    /* Means that a result was produced but had to be rounded to fit, as with 1 divided by 3, so
       callers may choose to accept it. */
    NSCalculationLossOfPrecision,
    NSCalculationUnderflow,
    NSCalculationOverflow,
    NSCalculationDivideByZero
};
typedef NSUInteger NSCalculationError;
/* The functions below write through their first pointer, so the caller provides the NSDecimal
   storage. Those that can fail return a status, which should be checked before the stored result
   is used. */
__BEGIN_DECLS
void NSDecimalCopy(NSDecimal *destination, const NSDecimal *source);
/* Works in place and keeps the value the same: mantissa 1200 with exponent 0 becomes mantissa 12
   with exponent 2. */
void NSDecimalCompact(NSDecimal *number);
/* Compares numeric values, not stored bits: mantissa 10 with exponent -1 equals mantissa 1 with
   exponent 0, a pair that memcmp would call different. */
NSComparisonResult NSDecimalCompare(const NSDecimal *leftOperand, const NSDecimal *rightOperand);
/* scale counts digits after the decimal point, and a negative scale rounds to the left of it: 1234
   at scale -2 becomes 1200. */
void NSDecimalRound(NSDecimal *result, const NSDecimal *number, NSInteger scale, NSRoundingMode roundingMode);
/* Changes both arguments, so pass copies if the originals matter. It gives the two a common
   exponent: 15 with exponent -1 and 2 with exponent 0 become 15 and 20, both with exponent -1.
   Digits can be lost when the exponents are far apart, hence the rounding mode and the status. */
NSCalculationError NSDecimalNormalize(NSDecimal *number1, NSDecimal *number2, NSRoundingMode roundingMode);
/* The rounding mode matters only if the exact sum needs more digits than the mantissa can hold.
   0.1 + 0.2 is exactly 0.3 here. */
NSCalculationError NSDecimalAdd(NSDecimal *result, const NSDecimal *leftOperand, const NSDecimal *rightOperand,
                                NSRoundingMode roundingMode);
/* Computes left minus right, so the order of the operands decides the sign. */
NSCalculationError NSDecimalSubtract(NSDecimal *result, const NSDecimal *leftOperand, const NSDecimal *rightOperand,
                                     NSRoundingMode roundingMode);
/* Mantissas multiply and exponents add: 12 with exponent -1 times 3 with exponent -1 is 36 with
   exponent -2, so 1.2 * 0.3 = 0.36. */
NSCalculationError NSDecimalMultiply(NSDecimal *result, const NSDecimal *leftOperand, const NSDecimal *rightOperand,
                                     NSRoundingMode roundingMode);
/* Left is the dividend. 10 by 4 gives 2.5 exactly, while 10 by 3 has no finite decimal form and is
   rounded. A zero divisor is reported through NSCalculationDivideByZero. */
NSCalculationError NSDecimalDivide(NSDecimal *result, const NSDecimal *leftOperand, const NSDecimal *rightOperand,
                                   NSRoundingMode roundingMode);
/* The power is unsigned, so a negative int passed here converts to a huge exponent instead of
   giving a reciprocal. */
NSCalculationError NSDecimalPower(NSDecimal *result, const NSDecimal *number, NSUInteger power,
                                  NSRoundingMode roundingMode);
/* Shifts the exponent and leaves the digits alone: 5 with power 3 is 5000. The stored exponent has
   8 bits while power has 16, so large shifts can overflow or underflow. */
NSCalculationError NSDecimalMultiplyByPowerOf10(NSDecimal *result, const NSDecimal *number, short power,
                                                NSRoundingMode roundingMode);
/* The locale chooses the decimal separator. Use one fixed choice for text that will be parsed
   again. */
NSString *NSDecimalString(const NSDecimal *dcm, id locale);
__END_DECLS
@protocol NSDecimalNumberBehaviors
- (NSRoundingMode)roundingMode;
- (short)scale;
/* An object that adopts this carries the rounding rules for the withBehavior: methods: scale says
   how many places to keep and roundingMode how to treat the rest. */
@end
@interface NSNumber (Decimal)
- (NSDecimal)decimalValue;
/* Returns the struct by value, so the caller owns a separate copy and may hand it to functions
   that modify their argument in place. */
@end
@interface NSDecimalNumber (Additions)
+ (NSDecimalNumber *)decimalNumberWithString:(NSString *)s locale:(id)locale;
+ (NSDecimalNumber *)notANumber;
+ (NSDecimalNumber *)decimalNumberWithDecimal:(NSDecimal)dcm;
+ (NSDecimalNumber *)maximumDecimalNumber;
+ (NSDecimalNumber *)minimumDecimalNumber;
+ (id<NSDecimalNumberBehaviors>)defaultBehavior;
+ (void)setDefaultBehavior:(id<NSDecimalNumberBehaviors>)behavior;
- (id)initWithDecimal:(NSDecimal)dcm;
- (id)initWithMantissa:(unsigned long long)mantissa exponent:(short)exponent isNegative:(BOOL)flag;
- (id)initWithString:(NSString *)numberValue;
- (id)initWithString:(NSString *)numberValue locale:(id)locale;
- (NSDecimalNumber *)decimalNumberByAdding:(NSDecimalNumber *)n withBehavior:(id<NSDecimalNumberBehaviors>)b;
- (NSDecimalNumber *)decimalNumberBySubtracting:(NSDecimalNumber *)n withBehavior:(id<NSDecimalNumberBehaviors>)b;
- (NSDecimalNumber *)decimalNumberByMultiplyingBy:(NSDecimalNumber *)n withBehavior:(id<NSDecimalNumberBehaviors>)b;
- (NSDecimalNumber *)decimalNumberByDividingBy:(NSDecimalNumber *)n withBehavior:(id<NSDecimalNumberBehaviors>)b;
- (NSDecimalNumber *)decimalNumberByMultiplyingByPowerOf10:(short)power;
- (NSDecimalNumber *)decimalNumberByMultiplyingByPowerOf10:(short)power withBehavior:(id<NSDecimalNumberBehaviors>)b;
- (NSDecimalNumber *)decimalNumberByRaisingToPower:(NSUInteger)power;
- (NSDecimalNumber *)decimalNumberByRaisingToPower:(NSUInteger)power withBehavior:(id<NSDecimalNumberBehaviors>)b;
- (NSDecimalNumber *)decimalNumberByRoundingAccordingToBehavior:(id<NSDecimalNumberBehaviors>)b;
/* A withBehavior: method uses the rules it is given, while the shorter forms use defaultBehavior.
   setDefaultBehavior: therefore affects other code that relies on the default, so prefer passing a
   behavior for a local need. Dividing 10 by 3 with scale 2 and NSRoundPlain gives 3.33. notANumber
   is an object and not nil, so check for it explicitly. */
@end

@interface NSURL (Additions)
- (id)initWithScheme:(NSString *)scheme host:(NSString *)host path:(NSString *)path;
/* The path follows the host directly, so it should start with a slash; otherwise the two parts
   have nothing between them. */
@end

@interface NSObject (Additions)
- (void)performSelector:(SEL)aSelector onThread:(NSThread *)thr withObject:(id)arg waitUntilDone:(BOOL)wait
                  modes:(NSArray *)modes;
- (void)removeObserver:(NSObject *)observer forKeyPath:(NSString *)keyPath context:(void *)context;
/* The target thread must run its run loop in one of the given modes, or the selector is not
   performed, and with wait YES the caller stays blocked. In removeObserver, context picks out one
   registration when the same observer watches the same key path more than once, for example in a
   superclass and its subclass. */
@end

@interface NSOrderedSet (Subscripts)
- (id)objectAtIndexedSubscript:(NSUInteger)index;
/* Lets the compiler accept set[i] on an ordered set. The index must be below the count. */
@end

@interface NSCoder (Additions)
- (id)decodeObjectOfClass:(Class)aClass forKey:(NSString *)key;
/* The caller names the class it expects, so an archive that holds some other class under the key
   is not handed back as if it matched. */
@end

@interface NSBundle (Additions)
+ (NSBundle *)bundleForClass:(Class)aClass;
/* Finds the bundle that the class was loaded from, which differs from the main bundle when the
   class lives in a framework. */
@end

@interface NSError (Additions)
- (NSString *)localizedFailureReason;
- (NSString *)localizedRecoverySuggestion;
- (NSArray *)localizedRecoveryOptions;
- (id)recoveryAttempter;
- (NSString *)helpAnchor;
/* These read optional entries of the error's userInfo, so be ready for nil. The position of a
   title in localizedRecoveryOptions is the option index passed to the recovery attempter, so its
   order matters. */
@end
@interface NSException (Additions) <NSCopying, NSCoding>
+ (void)raise:(NSString *)name format:(NSString *)format arguments:(va_list)arguments;
/* Takes arguments already gathered in a va_list, for use by a variadic wrapper. Adopting NSCopying
   and NSCoding in the category lets an exception be passed where those protocols are required. */
@end

@interface NSCharacterSet (Additions)
+ (id)controlCharacterSet;
+ (id)capitalizedLetterCharacterSet;
+ (id)decomposableCharacterSet;
+ (id)illegalCharacterSet;
+ (id)nonBaseCharacterSet;
+ (id)symbolCharacterSet;
+ (id)characterSetWithBitmapRepresentation:(NSData *)data;
+ (id)characterSetWithContentsOfFile:(NSString *)path;
- (BOOL)longCharacterIsMember:(uint32_t)c;
- (BOOL)hasMemberInPlane:(uint8_t)plane;
- (BOOL)isSupersetOfSet:(NSCharacterSet *)other;
- (NSData *)bitmapRepresentation;
/* Takes 32-bit characters, so it also covers those above U+FFFF. The plane is the character
   shifted right by 16: 0x1F600 is in plane 1. In the bitmap, character c is bit c & 7 of byte c >>
   3, so 'A' (65) is bit 1 of byte 8, and the first plane takes 65536 / 8 = 8192 bytes. */
@end
@interface NSMutableCharacterSet (Additions)
- (void)removeCharactersInRange:(NSRange)range;
- (void)removeCharactersInString:(NSString *)string;
/* The range holds character codes, as in addCharactersInRange:. Removing characters that are not
   members changes nothing. */
@end


/* The rest of the documented members of the collections and data. */
enum { NSDataSearchBackwards = 1UL << 0, NSDataSearchAnchored = 1UL << 1 };
/* Bits for the sort methods. NSSortStable keeps elements that compare equal in their original
   order, which matters when sorting by a second key after a first. NSSortConcurrent lets the
   comparator run on several threads at once, so it must not touch unprotected state. */
enum { NSSortConcurrent = 1UL << 0, NSSortStable = 1UL << 4 };
@interface NSArray (Members)
+ (id)arrayWithContentsOfURL:(NSURL *)url;
- (id)initWithContentsOfURL:(NSURL *)url;
- (BOOL)writeToURL:(NSURL *)url atomically:(BOOL)atomically;
- (void)getObjects:(id __unsafe_unretained *)objects range:(NSRange)range;
- (NSUInteger)indexOfObject:(id)object inRange:(NSRange)range;
- (NSUInteger)indexOfObjectIdenticalTo:(id)object inRange:(NSRange)range;
- (NSUInteger)indexOfObjectWithOptions:(NSUInteger)opts passingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSUInteger)indexOfObjectAtIndexes:(NSIndexSet *)s options:(NSUInteger)opts
                         passingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesOfObjectsWithOptions:(NSUInteger)opts passingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesOfObjectsAtIndexes:(NSIndexSet *)s options:(NSUInteger)opts
                              passingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (id)firstObjectCommonWithArray:(NSArray *)other;
- (NSData *)sortedArrayHint;
- (NSArray *)sortedArrayUsingFunction:(NSInteger (*)(id, id, void *))comparator context:(void *)context hint:(NSData *)hint;
- (NSArray *)sortedArrayWithOptions:(NSUInteger)opts usingComparator:(NSComparator)cmptr;
- (NSArray *)pathsMatchingExtensions:(NSArray *)extensions;
- (void)addObserver:(NSObject *)observer toObjectsAtIndexes:(NSIndexSet *)indexes forKeyPath:(NSString *)keyPath
            options:(NSUInteger)options context:(void *)context;
- (void)removeObserver:(NSObject *)observer fromObjectsAtIndexes:(NSIndexSet *)indexes forKeyPath:(NSString *)keyPath;
/* Searches in a subrange return indexes into the whole array: finding the object at 5 in {4, 3}
   gives 5, not 1. IdenticalTo compares pointers and does not use isEqual:. getObjects:range: fills
   a caller's buffer of at least range.length slots with unretained pointers, so the array must
   outlive their use. A hint must be taken from the array while it is sorted, before the edits that
   precede the next sort. */
@end
@interface NSMutableArray (Members)
- (void)removeObject:(id)object inRange:(NSRange)range;
- (void)removeObjectIdenticalTo:(id)object inRange:(NSRange)range;
- (void)removeObjectsFromIndices:(NSUInteger *)indices numIndices:(NSUInteger)count;
- (void)replaceObjectsAtIndexes:(NSIndexSet *)indexes withObjects:(NSArray *)objects;
- (void)replaceObjectsInRange:(NSRange)range withObjectsFromArray:(NSArray *)other range:(NSRange)otherRange;
- (void)replaceObjectsInRange:(NSRange)range withObjectsFromArray:(NSArray *)other;
- (void)sortWithOptions:(NSUInteger)opts usingComparator:(NSComparator)cmptr;
/* The two ranges may differ in length, and the array then grows or shrinks: replacing {0, 2} of
   [a, b, c] with [x] leaves [x, c]. replaceObjectsAtIndexes: instead needs as many objects as
   indexes, paired in ascending index order. */
@end
@interface NSDictionary (Members)
- (id)initWithContentsOfURL:(NSURL *)url;
- (BOOL)writeToURL:(NSURL *)url atomically:(BOOL)atomically;
- (void)getObjects:(id __unsafe_unretained *)objects andKeys:(id __unsafe_unretained *)keys;
- (void)enumerateKeysAndObjectsWithOptions:(NSUInteger)opts usingBlock:(void (^)(id key, id obj, BOOL *stop))block;
- (NSArray *)keysSortedByValueWithOptions:(NSUInteger)opts usingComparator:(NSComparator)cmptr;
- (NSSet *)keysOfEntriesWithOptions:(NSUInteger)opts passingTest:(BOOL (^)(id key, id obj, BOOL *stop))predicate;
- (NSString *)descriptionInStringsFileFormat;
- (NSDate *)fileCreationDate;
- (NSUInteger)filePosixPermissions;
- (BOOL)fileIsImmutable;
- (NSString *)fileOwnerAccountName;
/* getObjects:andKeys: fills two parallel buffers in which objects[i] belongs to keys[i]; both need
   room for count pointers, and the pointers are not retained. The file accessors look up
   well-known keys, so they are useful only on an attributes dictionary. Permissions are a number
   usually written in octal: 0644 is 420. */
@end
@interface NSData (Members)
+ (id)dataWithContentsOfMappedFile:(NSString *)path;
- (id)initWithBytesNoCopy:(void *)bytes length:(NSUInteger)length;
- (id)initWithContentsOfURL:(NSURL *)url options:(NSUInteger)options error:(NSError **)error;
- (NSRange)rangeOfData:(NSData *)data options:(NSUInteger)options range:(NSRange)range;
/* initWithBytesNoCopy:length: has no flag and takes ownership, so the bytes must come from malloc
   and the caller must not free them. rangeOfData: gives an offset from the start of the receiver,
   not of the searched range, and {NSNotFound, 0} on a miss. */
@end
@interface NSMutableData (Members)
- (void)resetBytesInRange:(NSRange)range;
/* Writes zeros over the range and does not cut it out, so bytes after it keep their offsets. */
@end

enum {
    /* The values 0 to 4 are alternatives that pick one unit, not bits: 3 means words, not 1 | 2.
       Flags start at bit 8, so mask with 0xFF to get the unit. ByLines is 0 and cannot be detected
       with &. */
    NSStringEnumerationByLines = 0, NSStringEnumerationByParagraphs = 1,
    NSStringEnumerationByComposedCharacterSequences = 2, NSStringEnumerationByWords = 3,
    NSStringEnumerationBySentences = 4, NSStringEnumerationReverse = 1UL << 8,
    /* The block then receives nil as its substring and must work from the ranges, which spares
       creating a string for each step. */
    NSStringEnumerationSubstringNotRequired = 1UL << 9
};
/* maximumLengthOfBytesUsingEncoding: is a quick upper bound for sizing a buffer and can far exceed
   the exact length. The canonical mappings change length but not meaning: e with an acute accent
   is 1 unit precomposed and 2 decomposed, so normalize both sides the same way before a literal
   comparison, and do not reuse ranges across a mapping. */
@interface NSString (Members)
+ (const NSUInteger *)availableStringEncodings;
+ (NSString *)localizedNameOfStringEncoding:(NSUInteger)encoding;
+ (id)stringWithCString:(const char *)bytes length:(NSUInteger)length;
+ (id)localizedStringWithFormat:(NSString *)format, ...;
- (id)initWithFormat:(NSString *)format locale:(id)locale, ...;
- (NSUInteger)maximumLengthOfBytesUsingEncoding:(NSUInteger)enc;
- (NSUInteger)fastestEncoding;
- (NSUInteger)smallestEncoding;
- (const char *)lossyCString;
- (NSUInteger)cStringLength;
- (void)getCString:(char *)buffer maxLength:(NSUInteger)maxLength;
- (void)getCString:(char *)buffer maxLength:(NSUInteger)maxLength range:(NSRange)range remainingRange:(NSRange *)left;
- (BOOL)getFileSystemRepresentation:(char *)cname maxLength:(NSUInteger)max;
- (BOOL)writeToFile:(NSString *)path atomically:(BOOL)useAuxiliaryFile;
- (id)initWithContentsOfFile:(NSString *)path;
- (id)propertyListFromStringsFileFormat;
- (NSRange)rangeOfString:(NSString *)s options:(NSUInteger)mask range:(NSRange)range locale:(id)locale;
- (NSInteger)localizedStandardCompare:(NSString *)string;
- (NSString *)decomposedStringWithCanonicalMapping;
- (NSString *)precomposedStringWithCanonicalMapping;
- (NSString *)decomposedStringWithCompatibilityMapping;
- (NSString *)precomposedStringWithCompatibilityMapping;
- (NSString *)stringByFoldingWithOptions:(NSUInteger)options locale:(id)locale;
- (NSString *)commonPrefixWithString:(NSString *)s options:(NSUInteger)mask;
- (void)getLineStart:(NSUInteger *)start end:(NSUInteger *)end contentsEnd:(NSUInteger *)contentsEnd forRange:(NSRange)r;
- (NSRange)lineRangeForRange:(NSRange)range;
- (NSRange)paragraphRangeForRange:(NSRange)range;
- (NSRange)rangeOfComposedCharacterSequenceAtIndex:(NSUInteger)index;
- (NSRange)rangeOfComposedCharacterSequencesForRange:(NSRange)range;
- (void)enumerateSubstringsInRange:(NSRange)range options:(NSUInteger)opts
                        usingBlock:(void (^)(NSString *substring, NSRange substringRange, NSRange enclosingRange,
                                             BOOL *stop))block;
- (NSString *)stringByExpandingTildeInPath;
- (NSString *)stringByAbbreviatingWithTildeInPath;
- (NSArray *)stringsByAppendingPaths:(NSArray *)paths;
- (NSUInteger)completePathIntoString:(NSString **)outputName caseSensitive:(BOOL)flag
                    matchesIntoArray:(NSArray **)outputArray filterTypes:(NSArray *)filterTypes;
/* end is past the line terminator and contentsEnd is before it. For "ab\ncd" and the range {0, 1},
   start is 0, contentsEnd is 2 and end is 3. To walk through lines, continue from end, or the
   terminator is seen again. Use rangeOfComposedCharacterSequenceAtIndex: before cutting a string,
   so that a surrogate pair or an accent is not split from its base. */
@end

@interface NSURL (Members)
- (id)initWithString:(NSString *)s relativeToURL:(NSURL *)base;
- (NSArray *)pathComponents;
- (NSString *)pathExtension;
- (NSURL *)URLByAppendingPathExtension:(NSString *)ext;
- (NSURL *)URLByDeletingPathExtension;
- (NSURL *)URLByResolvingSymlinksInPath;
- (NSURL *)standardizedURL;
- (NSURL *)filePathURL;
- (BOOL)isFileReferenceURL;
- (NSDictionary *)resourceValuesForKeys:(NSArray *)keys error:(NSError **)error;
- (BOOL)setResourceValues:(NSDictionary *)values error:(NSError **)error;
- (NSURL *)fileReferenceURL;
- (NSData *)bookmarkDataWithOptions:(NSUInteger)options includingResourceValuesForKeys:(NSArray *)keys
                      relativeToURL:(NSURL *)relativeURL error:(NSError **)error;
- (id)initByResolvingBookmarkData:(NSData *)bookmarkData options:(NSUInteger)options relativeToURL:(NSURL *)relativeURL
              bookmarkDataIsStale:(BOOL *)isStale error:(NSError **)error;
+ (id)URLByResolvingBookmarkData:(NSData *)bookmarkData options:(NSUInteger)options relativeToURL:(NSURL *)relativeURL
             bookmarkDataIsStale:(BOOL *)isStale error:(NSError **)error;
+ (NSDictionary *)resourceValuesForKeys:(NSArray *)keys fromBookmarkData:(NSData *)bookmarkData;
+ (BOOL)writeBookmarkData:(NSData *)bookmarkData toURL:(NSURL *)bookmarkFileURL options:(NSUInteger)options
                    error:(NSError **)error;
+ (NSData *)bookmarkDataWithContentsOfURL:(NSURL *)bookmarkFileURL error:(NSError **)error;
/* A bookmark is data that can be stored and later resolved to a URL even if the file has moved.
   When resolving sets isStale to YES, the returned URL is still usable but the stored data should
   be created again from it. Methods with an error argument signal failure by nil or NO, so check
   the return value and not the error pointer. */
@end
@interface NSUserDefaults (Members)
+ (void)resetStandardUserDefaults;
- (id)initWithUser:(NSString *)user;
- (NSArray *)stringArrayForKey:(NSString *)key;
- (void)setURL:(NSURL *)url forKey:(NSString *)key;
- (NSURL *)URLForKey:(NSString *)key;
- (void)addSuiteNamed:(NSString *)name;
- (void)removeSuiteNamed:(NSString *)name;
- (NSDictionary *)persistentDomainForName:(NSString *)name;
- (void)setPersistentDomain:(NSDictionary *)domain forName:(NSString *)name;
- (void)removePersistentDomainForName:(NSString *)name;
- (NSArray *)persistentDomainNames;
- (NSArray *)volatileDomainNames;
- (NSDictionary *)volatileDomainForName:(NSString *)name;
- (void)setVolatileDomain:(NSDictionary *)domain forName:(NSString *)name;
- (void)removeVolatileDomainForName:(NSString *)name;
- (BOOL)objectIsForcedForKey:(NSString *)key;
/* Volatile domains live in memory and are not saved, while persistent ones are.
   setPersistentDomain:forName: replaces the whole dictionary, so to change one key, read the
   domain, edit a mutable copy and set that. A key for which objectIsForcedForKey: is YES keeps its
   managed value whatever the application writes. */
@end
@interface NSSortDescriptor (Members)
+ (id)sortDescriptorWithKey:(NSString *)key ascending:(BOOL)ascending comparator:(NSComparator)cmptr;
- (NSComparator)comparator;
/* The comparator receives the values found under key, not the objects being sorted. The descriptor
   applies ascending itself, so the block should compare in ascending order. */
@end
@interface NSObject (Members)
+ (void)setVersion:(NSInteger)version;
+ (NSInteger)version;
+ (BOOL)resolveInstanceMethod:(SEL)sel;
- (Class)classForCoder;
- (id)replacementObjectForCoder:(id)coder;
- (BOOL)validateValue:(id *)value forKey:(NSString *)key error:(NSError **)error;
- (BOOL)validateValue:(id *)value forKeyPath:(NSString *)keyPath error:(NSError **)error;
- (void *)observationInfo;
- (void)setObservationInfo:(void *)info;
+ (NSSet *)keyPathsForValuesAffectingValueForKey:(NSString *)key;
+ (void)setKeys:(NSArray *)keys triggerChangeNotificationsForDependentKey:(NSString *)dependentKey;
- (NSMutableArray *)mutableArrayValueForKey:(NSString *)key;
- (NSMutableArray *)mutableArrayValueForKeyPath:(NSString *)keyPath;
- (NSMutableSet *)mutableSetValueForKey:(NSString *)key;
- (NSMutableSet *)mutableSetValueForKeyPath:(NSString *)keyPath;
- (NSMutableOrderedSet *)mutableOrderedSetValueForKey:(NSString *)key;
- (NSMutableOrderedSet *)mutableOrderedSetValueForKeyPath:(NSString *)keyPath;
/* validateValue takes a pointer to the object, so it may put a corrected value in its place; use
   what the pointer holds afterwards. The mutableValue methods return proxies whose edits go
   through key-value coding, so observers are told, unlike edits made straight to the stored
   collection. resolveInstanceMethod: runs before forwarding and should return YES only after
   adding the method to the class. */
@end

@interface NSThread (Members)
+ (double)threadPriority;
+ (NSArray *)callStackReturnAddresses;
+ (NSArray *)callStackSymbols;
- (NSUInteger)stackSize;
- (void)setStackSize:(NSUInteger)size;
/* Set the stack size before the thread is started, since a running thread's stack is already
   allocated. The class methods describe the calling thread. */
@end
@interface NSOperation (Members)
- (double)threadPriority;
- (void)setThreadPriority:(double)priority;
/* Runs from 0.0 to 1.0, and applies to the thread while it executes the operation's main method. */
@end
@interface NSScanner (Members)
- (BOOL)scanDecimal:(NSDecimal *)dcm;
- (id)locale;
- (void)setLocale:(id)locale;
/* Fills the caller's NSDecimal directly, which avoids the rounding of going through a double. The
   locale decides which decimal separator is recognised. */
@end
@interface NSValue (Members)
- (id)initWithBytes:(const void *)value objCType:(const char *)type;
- (BOOL)isEqualToValue:(NSValue *)value;
/* Compares type and contents, so two values with the same bytes but different type encodings are
   not equal. */
@end

@interface NSNumber (Members)
- (id)initWithChar:(char)value;
- (id)initWithUnsignedChar:(unsigned char)value;
- (id)initWithShort:(short)value;
- (id)initWithUnsignedShort:(unsigned short)value;
- (id)initWithUnsignedLong:(unsigned long)value;
/* The initialiser's name fixes the C type of its argument, so a wider value is converted at the
   call: passing 300 as an unsigned char stores 44, which is 300 - 256. */
@end

@interface NSPredicate (Members)
+ (NSPredicate *)predicateWithFormat:(NSString *)format arguments:(va_list)args;
/* The format is parsed as a predicate and not merely filled in as text: %@ inserts a value, and %K
   a key path. Quoting a placeholder turns it into literal text. */
@end
@interface NSString (OldMembers)
- (id)initWithCStringNoCopy:(char *)bytes length:(NSUInteger)length freeWhenDone:(BOOL)flag;
/* The parameter is not const because, with flag YES, the string takes over the malloc block and
   frees it. The caller must not free or write to it after that. */
@end

@interface NSBundle (Members)
+ (NSString *)pathForResource:(NSString *)name ofType:(NSString *)ext inDirectory:(NSString *)bundlePath;
+ (NSURL *)URLForResource:(NSString *)name withExtension:(NSString *)ext subdirectory:(NSString *)subpath
          inBundleWithURL:(NSURL *)bundleURL;
- (NSURL *)resourceURL;
- (NSURL *)executableURL;
- (NSString *)privateFrameworksPath;
- (NSURL *)builtInPlugInsURL;
- (NSURL *)URLForResource:(NSString *)name withExtension:(NSString *)ext subdirectory:(NSString *)subpath;
- (NSArray *)URLsForResourcesWithExtension:(NSString *)ext subdirectory:(NSString *)subpath;
- (NSString *)pathForResource:(NSString *)name ofType:(NSString *)ext inDirectory:(NSString *)subpath
              forLocalization:(NSString *)localizationName;
- (BOOL)preflightAndReturnError:(NSError **)error;
- (BOOL)unload;
- (Class)classNamed:(NSString *)className;
- (NSString *)developmentLocalization;
- (NSArray *)executableArchitectures;
/* Lookups give nil when no file matches, so check before using a path or URL. The class methods
   take the bundle's location, while the instance methods search the receiver.
   preflightAndReturnError: tests whether the code could be loaded without loading it. After
   unload, classes and pointers from that bundle must no longer be used. */
@end

@interface NSString (LinguisticTags)
- (void)enumerateLinguisticTagsInRange:(NSRange)range scheme:(NSString *)scheme options:(NSUInteger)opts
                           orthography:(id)orthography
                            usingBlock:(void (^)(NSString *tag, NSRange tokenRange, NSRange sentenceRange, BOOL *stop))block;
- (NSArray *)linguisticTagsInRange:(NSRange)range scheme:(NSString *)scheme options:(NSUInteger)opts
                       orthography:(id)orthography tokenRanges:(NSArray **)tokenRanges;
/* tokenRanges is an output array parallel to the returned tags: entry i holds the range, wrapped
   in an NSValue, of the token with tag i. Those ranges are positions in the whole string, not
   offsets into the range passed in. */
@end
@interface NSMutableString (Transforms)
- (BOOL)applyTransform:(NSString *)transform reverse:(BOOL)reverse range:(NSRange)range updatedRange:(NSRange *)resultingRange;
/* Edits the string in place and may change its length, so later work should use resultingRange and
   not the range passed in. Check the result, as NO means that the transform was not applied. */
@end

#endif
