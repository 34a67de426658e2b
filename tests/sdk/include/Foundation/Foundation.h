/* Guest SDK: a small Foundation: the root class, strings, a few collections, exceptions, NSLog. */
#ifndef _VH_FOUNDATION_H
#define _VH_FOUNDATION_H
#include <objc/objc.h>
#include <objc/runtime.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <limits.h>

/* Declares the base of a small Foundation for a 32-bit target: scalar types, option constants, the
   two root classes, the value and collection classes, and plain C helper functions. Most objects
   come from a class factory or from alloc followed by init, and the immutable classes have mutable
   subclasses that edit the receiver in place. Positions and sizes travel as NSUInteger or NSRange,
   and a failed search reports NSNotFound. A message that an object has no method for passes
   through NSMethodSignature and NSInvocation. Companion headers are pulled in at the bottom, once
   the types they build on exist. */
typedef int NSInteger;
/* Unsigned, so subtraction below zero wraps: count - 1 on an empty array gives 4294967295, not -1.
   Compare before subtracting. */
typedef unsigned int NSUInteger;
#ifndef _VH_CGFLOAT_DEFINED
#define _VH_CGFLOAT_DEFINED
/* The surrounding guard macro lets another header that tests the same macro share this typedef
   without defining it twice. A float holds whole numbers exactly up to 16777216 only. */
typedef float CGFloat;
#endif
/* Counts seconds, so a delay of a quarter of a second is written 0.25. */
typedef double NSTimeInterval;
/* The struct has no body here, so callers can pass zone pointers around but cannot look inside one
   or create one by value. */
typedef struct _NSZone NSZone;
/* Half open: {2, 3} covers indexes 2, 3 and 4, and the first index past it is location + length =
   5. An empty range has length 0 but still carries a location. */
typedef struct _NSRange { NSUInteger location; NSUInteger length; } NSRange;
/* Stores both values as given with no check. The sum of location and length can wrap at 32 bits,
   so a bounds test should compare len with count - loc after making sure that loc <= count. */
static inline NSRange NSMakeRange(NSUInteger loc, NSUInteger len) { NSRange r = {loc, len}; return r; }
/* Equal to NSIntegerMax, so it is positive both as NSInteger and as NSUInteger and can be compared
   with an unsigned location without a sign problem. Test for it before using a result as an index. */
#define NSNotFound ((NSInteger)0x7fffffff)
#define NSIntegerMax INT_MAX
#define NSUIntegerMax UINT_MAX
/* The values run -1, 0, 1, so a result can be tested by sign, and swapping the operands of a
   comparison corresponds to negating it. */
enum { NSOrderedAscending = -1, NSOrderedSame, NSOrderedDescending };
/* Must stay signed: as an unsigned type, NSOrderedAscending would become a large positive number
   and tests such as result < 0 would fail. */
typedef NSInteger NSComparisonResult;
enum { NSUTF8StringEncoding = 4, NSASCIIStringEncoding = 1 };
enum {
    /* NSUnicodeStringEncoding and NSUTF16StringEncoding are both 10, two names for one value, so a
       switch that lists both as cases does not compile. */
    NSISOLatin1StringEncoding = 5, NSNonLossyASCIIStringEncoding = 7, NSUnicodeStringEncoding = 10,
    NSUTF16StringEncoding = 10, NSWindowsCP1252StringEncoding = 12, NSMacOSRomanStringEncoding = 30
};
enum {
    /* Each value is a single bit, so options combine with |. NSBackwardsSearch | NSAnchoredSearch
       is 4 | 8 = 12 and ties the match to the end of the searched range instead of its start. */
    NSCaseInsensitiveSearch = 1, NSLiteralSearch = 2, NSBackwardsSearch = 4, NSAnchoredSearch = 8,
    NSNumericSearch = 64, NSDiacriticInsensitiveSearch = 128, NSWidthInsensitiveSearch = 256,
    NSForcedOrderingSearch = 512, NSRegularExpressionSearch = 1024
};
/* These values lie above INT_MAX, so the cast keeps them unsigned. Held in an NSInteger they would
   turn negative; pass them as NSStringEncoding. */
#define NSUTF16BigEndianStringEncoding ((NSUInteger)0x90000100)
#define NSUTF16LittleEndianStringEncoding ((NSUInteger)0x94000100)
#define NSUTF32StringEncoding ((NSUInteger)0x8C000100)
#define NSUTF32BigEndianStringEncoding ((NSUInteger)0x98000100)
#define NSUTF32LittleEndianStringEncoding ((NSUInteger)0x9C000100)
/* A separate set of bits from the encoding constants: these go in the options argument of
   getBytes, not in its encoding argument. */
enum { NSStringEncodingConversionAllowLossy = 1, NSStringEncodingConversionExternalRepresentation = 2 };
typedef NSUInteger NSStringEncoding;
typedef NSUInteger NSStringEncodingConversionOptions;
/* The returned pointer points into the receiver and is valid no longer than the receiver is. Under
   ARC the attribute makes the compiler keep the receiver alive past its last visible use, so that
   the pointer does not dangle at once. */
#define NS_RETURNS_INNER_POINTER __attribute__((objc_returns_inner_pointer))
/* The 0 says that the nil must be the last argument. The 1 lets the one fixed parameter count as
   part of the list, so arrayWithObjects:nil, an empty list, compiles without a warning. */
#define NS_REQUIRES_NIL_TERMINATION __attribute__((sentinel(0, 1)))
/* f is the position of the format string and a that of the first variable argument, counted from 1
   over the declared parameters. raise:format: therefore uses (2, 3), while va_list forms pass 0
   for a because there are no arguments to check at the call. */
#define NS_FORMAT_FUNCTION(f, a) __attribute__((format(__NSString__, f, a)))

/* Forward declarations let the protocols and NSObject below name these classes as pointers before
   their interfaces appear. Sending them messages needs the full interface. */
@class NSString, NSArray, NSDictionary, NSMethodSignature, NSInvocation, NSData, NSError, NSCharacterSet;

/* Both root classes adopt this protocol, so code typed id<NSObject> accepts an NSProxy as well as
   an NSObject. Protocols and classes have separate name spaces, which is why the name can be used
   for both. */
@protocol NSObject
- (BOOL)isEqual:(id)object;
- (NSUInteger)hash;
- (Class)superclass;
- (Class)class;
- (id)self;
- (id)performSelector:(SEL)aSelector;
- (id)performSelector:(SEL)aSelector withObject:(id)object;
- (BOOL)isProxy;
- (BOOL)isKindOfClass:(Class)aClass;
- (BOOL)isMemberOfClass:(Class)aClass;
- (BOOL)conformsToProtocol:(Protocol *)aProtocol;
- (BOOL)respondsToSelector:(SEL)aSelector;
- (id)retain OBJC_ARC_UNAVAILABLE;
- (oneway void)release OBJC_ARC_UNAVAILABLE;
- (id)autorelease OBJC_ARC_UNAVAILABLE;
- (NSUInteger)retainCount OBJC_ARC_UNAVAILABLE;
- (NSString *)description;
/* Objects that are isEqual: must return the same hash, or hashed collections will fail to find
   them. The reference counting methods are marked unavailable under ARC, where the compiler
   inserts the equivalent calls itself. */
@end

@protocol NSCopying
- (id)copyWithZone:(NSZone *)zone;
@end

@protocol NSMutableCopying
- (id)mutableCopyWithZone:(NSZone *)zone;
@end

@protocol NSFastEnumeration
- (NSUInteger)countByEnumeratingWithState:(void *)state objects:(id __unsafe_unretained[])buffer
                                    count:(NSUInteger)len;
/* A for-in loop calls this repeatedly until it returns 0. The buffer holds up to len unretained
   pointers and state carries the position between calls, so the collection must stay alive and
   unchanged until the loop ends. */
@end

OBJC_ROOT_CLASS
@interface NSObject <NSObject> {
    Class isa;
}
+ (void)load;
+ (void)initialize;
- (id)init;
+ (id)new;
+ (id)alloc;
+ (id)allocWithZone:(NSZone *)zone;
- (void)dealloc;
- (id)copy;
- (id)mutableCopy;
+ (Class)class;
+ (Class)superclass;
+ (BOOL)instancesRespondToSelector:(SEL)aSelector;
+ (BOOL)isSubclassOfClass:(Class)aClass;
+ (NSString *)description;
- (IMP)methodForSelector:(SEL)aSelector;
- (void)doesNotRecognizeSelector:(SEL)aSelector;
- (NSMethodSignature *)methodSignatureForSelector:(SEL)aSelector;
+ (NSMethodSignature *)instanceMethodSignatureForSelector:(SEL)aSelector;
- (void)forwardInvocation:(NSInvocation *)anInvocation;
- (id)forwardingTargetForSelector:(SEL)aSelector;
- (void)performSelector:(SEL)aSelector withObject:(id)arg afterDelay:(NSTimeInterval)delay;
/* For an unknown selector the runtime first asks forwardingTargetForSelector:, which is the cheap
   way to pass a message on. If that gives no other object, methodSignatureForSelector: must supply
   a signature so that an invocation can be built for forwardInvocation:. With a nil signature the
   message ends in doesNotRecognizeSelector:. */
@end

@interface NSString : NSObject <NSCopying, NSMutableCopying>
+ (id)string;
+ (id)stringWithUTF8String:(const char *)s;
+ (id)stringWithFormat:(NSString *)format, ... NS_FORMAT_FUNCTION(1, 2);
+ (id)stringWithString:(NSString *)s;
- (id)initWithUTF8String:(const char *)s;
- (id)initWithFormat:(NSString *)format, ... NS_FORMAT_FUNCTION(1, 2);
- (NSUInteger)length;
- (unsigned short)characterAtIndex:(NSUInteger)index;
- (const char *)UTF8String;
- (BOOL)isEqualToString:(NSString *)other;
- (NSComparisonResult)compare:(NSString *)other;
- (BOOL)hasPrefix:(NSString *)s;
- (BOOL)hasSuffix:(NSString *)s;
- (NSString *)stringByAppendingString:(NSString *)s;
- (NSString *)stringByAppendingFormat:(NSString *)format, ... NS_FORMAT_FUNCTION(1, 2);
- (NSString *)substringFromIndex:(NSUInteger)from;
- (NSString *)substringToIndex:(NSUInteger)to;
- (NSString *)substringWithRange:(NSRange)range;
- (NSRange)rangeOfString:(NSString *)s;
- (NSString *)uppercaseString;
- (NSString *)lowercaseString;
- (NSArray *)componentsSeparatedByString:(NSString *)separator;
- (int)intValue;
- (NSInteger)integerValue;
- (double)doubleValue;
- (float)floatValue;
- (BOOL)boolValue;
- (long long)longLongValue;
- (id)initWithString:(NSString *)s;
- (id)initWithFormat:(NSString *)format arguments:(va_list)args NS_FORMAT_FUNCTION(1, 0);
- (void)getCharacters:(unsigned short *)buffer;
- (void)getCharacters:(unsigned short *)buffer range:(NSRange)range;
- (NSComparisonResult)localizedCompare:(NSString *)other;
- (NSComparisonResult)caseInsensitiveCompare:(NSString *)other;
- (NSComparisonResult)localizedCaseInsensitiveCompare:(NSString *)other;
- (NSComparisonResult)compare:(NSString *)other options:(NSUInteger)options;
- (NSComparisonResult)compare:(NSString *)other options:(NSUInteger)options range:(NSRange)range;
- (NSComparisonResult)compare:(NSString *)other options:(NSUInteger)options range:(NSRange)range locale:(id)locale;
- (NSRange)rangeOfString:(NSString *)s options:(NSUInteger)options;
- (NSRange)rangeOfString:(NSString *)s options:(NSUInteger)options range:(NSRange)range;
- (NSString *)stringByReplacingOccurrencesOfString:(NSString *)target withString:(NSString *)replacement;
- (NSString *)stringByReplacingOccurrencesOfString:(NSString *)target withString:(NSString *)replacement
                                           options:(NSUInteger)options range:(NSRange)range;
- (NSString *)stringByReplacingCharactersInRange:(NSRange)range withString:(NSString *)replacement;
- (NSString *)capitalizedString;
- (NSString *)stringByAppendingPathComponent:(NSString *)component;
- (NSString *)stringByAppendingPathExtension:(NSString *)ext;
- (NSString *)stringByDeletingLastPathComponent;
- (NSString *)stringByDeletingPathExtension;
- (NSString *)lastPathComponent;
- (NSString *)pathExtension;
- (NSArray *)pathComponents;
- (BOOL)isAbsolutePath;
- (NSString *)stringByStandardizingPath;
- (const char *)fileSystemRepresentation;
- (NSString *)stringByAddingPercentEscapesUsingEncoding:(NSUInteger)encoding;
- (NSString *)stringByReplacingPercentEscapesUsingEncoding:(NSUInteger)encoding;
+ (id)stringWithCString:(const char *)s;
+ (id)stringWithCString:(const char *)s encoding:(NSStringEncoding)encoding;
+ (id)stringWithCharacters:(const unsigned short *)chars length:(NSUInteger)length;
+ (id)stringWithContentsOfFile:(NSString *)path;
+ (id)stringWithContentsOfFile:(NSString *)path encoding:(NSStringEncoding)encoding error:(NSError **)error;
- (id)initWithCString:(const char *)s encoding:(NSStringEncoding)encoding;
- (id)initWithBytes:(const void *)bytes length:(NSUInteger)length encoding:(NSStringEncoding)encoding;
- (id)initWithData:(NSData *)data encoding:(NSStringEncoding)encoding;
- (id)initWithCharacters:(const unsigned short *)chars length:(NSUInteger)length;
- (id)initWithContentsOfFile:(NSString *)path encoding:(NSStringEncoding)encoding error:(NSError **)error;
- (BOOL)writeToFile:(NSString *)path atomically:(BOOL)atomically encoding:(NSStringEncoding)encoding
              error:(NSError **)error;
- (const char *)cStringUsingEncoding:(NSStringEncoding)encoding NS_RETURNS_INNER_POINTER;
- (BOOL)getCString:(char *)buffer maxLength:(NSUInteger)maxLength encoding:(NSStringEncoding)encoding;
- (BOOL)getBytes:(void *)buffer maxLength:(NSUInteger)maxLength usedLength:(NSUInteger *)usedLength
        encoding:(NSStringEncoding)encoding options:(NSStringEncodingConversionOptions)options
           range:(NSRange)range remainingRange:(NSRange *)remainingRange;
- (NSUInteger)lengthOfBytesUsingEncoding:(NSStringEncoding)encoding;
- (NSData *)dataUsingEncoding:(NSStringEncoding)encoding;
- (NSData *)dataUsingEncoding:(NSStringEncoding)encoding allowLossyConversion:(BOOL)lossy;
- (NSRange)rangeOfCharacterFromSet:(NSCharacterSet *)set;
- (NSRange)rangeOfCharacterFromSet:(NSCharacterSet *)set options:(NSUInteger)mask;
- (NSRange)rangeOfCharacterFromSet:(NSCharacterSet *)set options:(NSUInteger)mask range:(NSRange)range;
- (id)propertyList;
- (NSString *)stringByTrimmingCharactersInSet:(NSCharacterSet *)set;
- (NSArray *)componentsSeparatedByCharactersInSet:(NSCharacterSet *)set;
/* Lengths and indexes count 16-bit units, not visible characters or bytes: U+1F600 has length 2
   and takes 4 bytes in UTF-8. Size byte buffers with lengthOfBytesUsingEncoding: plus room for a
   terminator, not with length. The stringBy methods return a result and leave the receiver
   unchanged. rangeOfString: for "bc" in "abc" gives {1, 2}, and a miss gives {NSNotFound, 0}. */
@end

@interface NSMutableString : NSString
+ (id)stringWithCapacity:(NSUInteger)capacity;
- (id)initWithCapacity:(NSUInteger)capacity;
- (void)appendString:(NSString *)s;
- (void)appendFormat:(NSString *)format, ... NS_FORMAT_FUNCTION(1, 2);
- (void)setString:(NSString *)s;
- (void)insertString:(NSString *)s atIndex:(NSUInteger)index;
- (void)deleteCharactersInRange:(NSRange)range;
- (void)replaceCharactersInRange:(NSRange)range withString:(NSString *)s;
- (NSUInteger)replaceOccurrencesOfString:(NSString *)target withString:(NSString *)replacement
                                 options:(NSUInteger)options range:(NSRange)range;
/* Edits shift what follows: deleting {1, 2} from "abcd" leaves "ad", so ranges found earlier for
   later text no longer fit. Applying several edits from the end towards the start keeps the
   remaining ranges valid. */
@end

typedef unsigned short unichar;

/* Membership is asked with a 16-bit unichar, so characterIsMember: cannot take a character above
   U+FFFF. Testing the halves of a surrogate pair one by one does not answer for the character they
   form. */
@interface NSCharacterSet : NSObject <NSCopying, NSMutableCopying>
+ (id)whitespaceCharacterSet;
+ (id)whitespaceAndNewlineCharacterSet;
+ (id)newlineCharacterSet;
+ (id)decimalDigitCharacterSet;
+ (id)letterCharacterSet;
+ (id)alphanumericCharacterSet;
+ (id)punctuationCharacterSet;
+ (id)uppercaseLetterCharacterSet;
+ (id)lowercaseLetterCharacterSet;
+ (id)characterSetWithCharactersInString:(NSString *)string;
+ (id)characterSetWithRange:(NSRange)range;
- (BOOL)characterIsMember:(unichar)c;
- (NSCharacterSet *)invertedSet;
/* The NSRange passed to characterSetWithRange: holds character codes, not string positions: {97,
   26} means 'a' to 'z'. invertedSet returns another set and leaves the receiver as it is. */
@end

@interface NSMutableCharacterSet : NSCharacterSet
- (void)addCharactersInRange:(NSRange)range;
- (void)addCharactersInString:(NSString *)string;
- (void)formUnionWithCharacterSet:(NSCharacterSet *)other;
- (void)formIntersectionWithCharacterSet:(NSCharacterSet *)other;
- (void)invert;
/* These change the receiver, so their order matters. Starting from {a}, adding b and then
   inverting excludes a and b; inverting first and then adding b excludes only a. */
@end

@interface NSScanner : NSObject
+ (id)scannerWithString:(NSString *)string;
+ (id)localizedScannerWithString:(NSString *)string;
- (id)initWithString:(NSString *)string;
- (NSString *)string;
- (NSUInteger)scanLocation;
- (void)setScanLocation:(NSUInteger)location;
- (NSCharacterSet *)charactersToBeSkipped;
- (void)setCharactersToBeSkipped:(NSCharacterSet *)set;
- (BOOL)caseSensitive;
- (void)setCaseSensitive:(BOOL)flag;
- (BOOL)isAtEnd;
- (BOOL)scanInt:(int *)value;
- (BOOL)scanInteger:(NSInteger *)value;
- (BOOL)scanLongLong:(long long *)value;
- (BOOL)scanHexInt:(unsigned *)value;
- (BOOL)scanHexLongLong:(unsigned long long *)value;
- (BOOL)scanFloat:(float *)value;
- (BOOL)scanDouble:(double *)value;
- (BOOL)scanHexDouble:(double *)value;
- (BOOL)scanHexFloat:(float *)value;
- (BOOL)scanString:(NSString *)string intoString:(NSString **)result;
- (BOOL)scanUpToString:(NSString *)string intoString:(NSString **)result;
- (BOOL)scanCharactersFromSet:(NSCharacterSet *)set intoString:(NSString **)result;
- (BOOL)scanUpToCharactersFromSet:(NSCharacterSet *)set intoString:(NSString **)result;
/* The scan calls share one cursor, scanLocation. A successful scan moves it past what was read,
   and a failed one returns NO and leaves it in place. On "x=12", scanning up to "=" yields "x" and
   stops at 1, scanning "=" moves to 2, and scanInt: reads 12 and stops at 4. Characters in
   charactersToBeSkipped are passed over before a scan. */
@end

@interface NSValue : NSObject <NSCopying>
+ (NSValue *)valueWithBytes:(const void *)value objCType:(const char *)type;
+ (NSValue *)value:(const void *)value withObjCType:(const char *)type;
+ (NSValue *)valueWithPointer:(const void *)pointer;
+ (NSValue *)valueWithNonretainedObject:(id)object;
+ (NSValue *)valueWithRange:(NSRange)range;
- (void)getValue:(void *)value;
- (const char *)objCType NS_RETURNS_INNER_POINTER;
- (void *)pointerValue;
- (id)nonretainedObjectValue;
- (NSRange)rangeValue;
/* getValue: is given no size, so the buffer must be large enough for the type that objCType
   describes. valueWithNonretainedObject: does not keep its object alive; the caller must do so for
   as long as the value may be read. */
@end

@interface NSNull : NSObject <NSCopying>
+ (NSNull *)null;
/* A single shared object that stands in for nil inside collections, which cannot hold nil. It is a
   real object and not nil, so test for it by comparing with [NSNull null]. */
@end

@interface NSNumber : NSValue
+ (NSNumber *)numberWithInt:(int)value;
+ (NSNumber *)numberWithInteger:(NSInteger)value;
+ (NSNumber *)numberWithUnsignedInt:(unsigned int)value;
+ (NSNumber *)numberWithLongLong:(long long)value;
+ (NSNumber *)numberWithFloat:(float)value;
+ (NSNumber *)numberWithDouble:(double)value;
+ (NSNumber *)numberWithBool:(BOOL)value;
- (int)intValue;
- (NSInteger)integerValue;
- (long long)longLongValue;
- (float)floatValue;
- (double)doubleValue;
- (BOOL)boolValue;
- (NSString *)stringValue;
+ (NSNumber *)numberWithChar:(char)value;
+ (NSNumber *)numberWithUnsignedChar:(unsigned char)value;
+ (NSNumber *)numberWithShort:(short)value;
+ (NSNumber *)numberWithUnsignedShort:(unsigned short)value;
+ (NSNumber *)numberWithLong:(long)value;
+ (NSNumber *)numberWithUnsignedLong:(unsigned long)value;
+ (NSNumber *)numberWithUnsignedInteger:(NSUInteger)value;
+ (NSNumber *)numberWithUnsignedLongLong:(unsigned long long)value;
- (id)initWithBool:(BOOL)value;
- (id)initWithInt:(int)value;
- (id)initWithInteger:(NSInteger)value;
- (id)initWithUnsignedInt:(unsigned int)value;
- (id)initWithUnsignedInteger:(NSUInteger)value;
- (id)initWithLongLong:(long long)value;
- (id)initWithUnsignedLongLong:(unsigned long long)value;
- (id)initWithFloat:(float)value;
- (id)initWithDouble:(double)value;
- (char)charValue;
- (unsigned char)unsignedCharValue;
- (short)shortValue;
- (unsigned short)unsignedShortValue;
- (unsigned int)unsignedIntValue;
- (long)longValue;
- (unsigned long)unsignedLongValue;
- (NSUInteger)unsignedIntegerValue;
- (unsigned long long)unsignedLongLongValue;
- (NSComparisonResult)compare:(NSNumber *)other;
- (BOOL)isEqualToNumber:(NSNumber *)other;
/* The compiler turns number literals into calls to these factories, so they must stay declared: @5
   uses numberWithInt: and @YES uses numberWithBool:. NSInteger is 32 bits wide here, so a value
   above 2147483647 needs a long long form both when stored and when read. */
@end

@interface NSDecimalNumber : NSNumber
+ (NSDecimalNumber *)decimalNumberWithString:(NSString *)s;
+ (NSDecimalNumber *)decimalNumberWithMantissa:(unsigned long long)mantissa exponent:(short)exponent
                                    isNegative:(BOOL)negative;
+ (NSDecimalNumber *)zero;
+ (NSDecimalNumber *)one;
- (NSDecimalNumber *)decimalNumberByAdding:(NSDecimalNumber *)other;
- (NSDecimalNumber *)decimalNumberBySubtracting:(NSDecimalNumber *)other;
- (NSDecimalNumber *)decimalNumberByMultiplyingBy:(NSDecimalNumber *)other;
- (NSDecimalNumber *)decimalNumberByDividingBy:(NSDecimalNumber *)other;
/* The value is mantissa times ten to the exponent, with the sign held apart: mantissa 12345,
   exponent -2 and NO give exactly 123.45, which a binary double cannot represent. */
@end

@interface NSArray : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
+ (id)array;
+ (id)arrayWithObject:(id)object;
+ (id)arrayWithObjects:(id)first, ... NS_REQUIRES_NIL_TERMINATION;
+ (id)arrayWithObjects:(const id[])objects count:(NSUInteger)count;
- (NSUInteger)count;
- (id)objectAtIndex:(NSUInteger)index;
- (id)objectAtIndexedSubscript:(NSUInteger)index;
- (id)lastObject;
- (BOOL)containsObject:(id)object;
- (NSUInteger)indexOfObject:(id)object;
- (NSString *)componentsJoinedByString:(NSString *)separator;
/* The literal @[a, b] compiles to arrayWithObjects:count:, and a[i] to objectAtIndexedSubscript:.
   In the variadic form a nil in the middle ends the list early and silently drops what follows. An
   index must be below count, while lastObject returns nil for an empty array. */
@end

@interface NSMutableArray : NSArray
+ (id)arrayWithCapacity:(NSUInteger)capacity;
- (void)addObject:(id)object;
- (void)insertObject:(id)object atIndex:(NSUInteger)index;
- (void)removeObjectAtIndex:(NSUInteger)index;
- (void)removeLastObject;
- (void)removeAllObjects;
- (void)setObject:(id)object atIndexedSubscript:(NSUInteger)index;
/* Inserting or removing renumbers the later elements: after removal at 1, the old element 2 is at
   1, so remove by index from the highest down. An assignment a[i] = x with i equal to count
   appends. Changing the array during a for-in loop over it raises an exception. */
@end

@interface NSDictionary : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
+ (id)dictionary;
+ (id)dictionaryWithObject:(id)object forKey:(id)key;
+ (id)dictionaryWithObjectsAndKeys:(id)first, ... NS_REQUIRES_NIL_TERMINATION;
+ (id)dictionaryWithObjects:(const id[])objects forKeys:(const id[])keys count:(NSUInteger)count;
- (NSUInteger)count;
- (id)objectForKey:(id)key;
- (id)objectForKeyedSubscript:(id)key;
- (NSArray *)allKeys;
- (NSArray *)allValues;
/* The variadic factory takes each object before its key, the reverse of the literal @{key:
   object}. Keys are copied on insertion and so must support NSCopying. A missing key gives nil. */
@end

@interface NSMutableDictionary : NSDictionary
+ (id)dictionaryWithCapacity:(NSUInteger)capacity;
- (void)setObject:(id)object forKey:(id)key;
- (void)setObject:(id)object forKeyedSubscript:(id)key;
- (void)removeObjectForKey:(id)key;
/* Setting a key that already exists replaces its object and leaves count the same. An assignment
   d[key] = x compiles to setObject:forKeyedSubscript:. */
@end

__attribute__((objc_exception))
@interface NSException : NSObject
+ (NSException *)exceptionWithName:(NSString *)name reason:(NSString *)reason userInfo:(NSDictionary *)info;
+ (void)raise:(NSString *)name format:(NSString *)format, ... NS_FORMAT_FUNCTION(2, 3);
- (NSString *)name;
- (NSString *)reason;
- (NSDictionary *)userInfo;
- (void)raise;
- (id)initWithName:(NSString *)name reason:(NSString *)reason userInfo:(NSDictionary *)info;
- (NSArray *)callStackSymbols;
- (NSArray *)callStackReturnAddresses;
/* The objc_exception attribute makes @throw and @catch sites refer to type information emitted
   with the class implementation, so a catch matches across separately built binaries. raise
   unwinds to a handler, so statements after it do not run. */
@end

@interface NSMethodSignature : NSObject
+ (NSMethodSignature *)signatureWithObjCTypes:(const char *)types;
- (NSUInteger)numberOfArguments;
- (const char *)getArgumentTypeAtIndex:(NSUInteger)idx;
- (const char *)methodReturnType;
- (NSUInteger)methodReturnLength;
- (NSUInteger)frameLength;
- (BOOL)isOneway;
/* self and _cmd count as arguments 0 and 1. For the types "v@:i" there are 3 arguments, index 2 is
   "i", the return type is "v" and the return length is 0. */
@end

@interface NSInvocation : NSObject
+ (NSInvocation *)invocationWithMethodSignature:(NSMethodSignature *)sig;
- (NSMethodSignature *)methodSignature;
- (id)target;
- (void)setTarget:(id)target;
- (SEL)selector;
- (void)setSelector:(SEL)selector;
- (void)getArgument:(void *)argumentLocation atIndex:(NSInteger)idx;
- (void)setArgument:(void *)argumentLocation atIndex:(NSInteger)idx;
- (void)getReturnValue:(void *)retLoc;
- (void)setReturnValue:(void *)retLoc;
- (void)retainArguments;
- (void)invoke;
- (void)invokeWithTarget:(id)target;
- (BOOL)argumentsRetained;
/* Create it from a signature, set the selector, then set arguments from index 2 on, since 0 and 1
   are the target and the selector. Arguments and results pass by address, so each buffer must
   match its type in size. Arguments are not retained until retainArguments is called, which is
   needed when the invocation outlives the current scope. Read the return value after invoke. */
@end

/* The other root class: a stand-in for an object it forwards messages to. */
OBJC_ROOT_CLASS
@interface NSProxy <NSObject> {
    Class isa;
}
+ (id)alloc;
+ (id)allocWithZone:(NSZone *)zone;
+ (Class)class;
+ (BOOL)respondsToSelector:(SEL)aSelector;
+ (BOOL)instancesRespondToSelector:(SEL)aSelector;
- (void)forwardInvocation:(NSInvocation *)invocation;
- (NSMethodSignature *)methodSignatureForSelector:(SEL)sel;
- (void)dealloc;
- (void)finalize;
- (NSString *)debugDescription;
- (id)performSelector:(SEL)aSelector withObject:(id)object1 withObject:(id)object2;
/* There is no init here, so a subclass supplies its own. A subclass forwards by implementing
   methodSignatureForSelector: and forwardInvocation: together, because the first provides the
   signature from which the second's invocation is built. A method the proxy implements itself runs
   on the proxy and is not forwarded. */
@end

@interface NSAutoreleasePool : NSObject
+ (void)addObject:(id)object;
- (void)addObject:(id)object;
- (void)drain;
/* The class method adds to the current thread's innermost pool. An object added twice is released
   twice on drain, so each addition must match a reference that is owed. Pools nest, and inner ones
   are drained first. */
@end

extern NSString *const NSGenericException;
/* const applies to the pointer, so the name cannot be pointed at another string. Compare exception
   names with isEqualToString:, because an equal name may be a different object. */
extern NSString *const NSRangeException;
extern NSString *const NSInvalidArgumentException;
extern NSString *const NSInternalInconsistencyException;

/* Gives the functions C linkage when included from C++ or Objective-C++, so that their symbol
   names match a C definition. */
__BEGIN_DECLS
NSRange NSUnionRange(NSRange range1, NSRange range2);
/* {2, 5} and {4, 10} share {4, 3}. Ranges with nothing in common give length 0, so test the length
   and not the location. */
NSRange NSIntersectionRange(NSRange range1, NSRange range2);
NSZone *NSDefaultMallocZone(void);
NSZone *NSZoneFromPointer(void *ptr);
/* Release the block with NSZoneFree and the same zone. NSZoneFromPointer finds the zone again when
   only the pointer was kept. */
void *NSZoneMalloc(NSZone *zone, NSUInteger size);
void *NSZoneCalloc(NSZone *zone, NSUInteger numElems, NSUInteger byteSize);
/* The block may move, so use the returned pointer from then on and treat the old one as invalid
   after success. */
void *NSZoneRealloc(NSZone *zone, void *ptr, NSUInteger size);
void NSZoneFree(NSZone *zone, void *ptr);
void NSLog(NSString *format, ...) NS_FORMAT_FUNCTION(1, 2);
/* Takes a va_list that a caller has already started. Its contents are indeterminate afterwards, so
   use va_copy first if the arguments are needed again. */
void NSLogv(NSString *format, va_list args) NS_FORMAT_FUNCTION(1, 0);
NSString *NSStringFromClass(Class aClass);
/* Gives Nil when no class of that name is loaded, so the result also serves as a test for an
   optional class. */
Class NSClassFromString(NSString *name);
NSString *NSStringFromSelector(SEL aSelector);
/* Registers the name if needed, so a non-null selector does not show that any object implements
   it; ask respondsToSelector: for that. */
SEL NSSelectorFromString(NSString *name);
NSString *NSHomeDirectory(void);
NSString *NSTemporaryDirectory(void);
/* This names a function type, not a pointer, which is why the setter below declares its parameter
   with a star. */
typedef void NSUncaughtExceptionHandler(NSException *exception);
void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler *handler);
/* The headers below come last because they build on the types above. NSAdditions.h imports this
   header in turn; the include guard is already set by then, so that import is empty and it sees
   just what has been declared so far. */
__END_DECLS
#include <Foundation/NSDate.h>
#import <Foundation/NSCollections.h>
#include <Foundation/NSRunLoop.h>
#include <Foundation/NSObjectServices.h>
#include <Foundation/NSArchiving.h>
#include <Foundation/NSFiles.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUserDefaults.h>
#include <Foundation/NSLock.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSThread.h>
#include <Foundation/NSIndexPath.h>
#include <Foundation/NSPredicate.h>
#include <Foundation/NSJSONSerialization.h>
#include <Foundation/NSAdditions.h>
#include <Foundation/NSLocale.h>
#include <Foundation/NSNetServices.h>
#include <Foundation/NSXMLParser.h>
#endif
