/* The methods later system versions added to the Foundation classes: block enumeration and tests,
   binary search, string initialisers and conversions, strings from URLs, subscripts, set
   additions and small conveniences. */
#ifndef VH_FOUNDATION_NSADDITIONS_H
#define VH_FOUNDATION_NSADDITIONS_H

#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#import <Foundation/NSURL.h>

enum {
    NSBinarySearchingFirstEqual = 1UL << 8,
    NSBinarySearchingLastEqual = 1UL << 9,
    NSBinarySearchingInsertionIndex = 1UL << 10,
};
typedef NSUInteger NSBinarySearchingOptions;


@interface NSArray (BlockAdditions)
- (NSUInteger)indexOfObjectPassingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesOfObjectsPassingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (void)enumerateObjectsWithOptions:(NSEnumerationOptions)opts
                         usingBlock:(void (^)(id obj, NSUInteger idx, BOOL *stop))block;
- (void)enumerateObjectsAtIndexes:(NSIndexSet *)indexes options:(NSEnumerationOptions)opts
                       usingBlock:(void (^)(id obj, NSUInteger idx, BOOL *stop))block;
- (NSUInteger)indexOfObject:(id)obj inSortedRange:(NSRange)range options:(NSBinarySearchingOptions)opts
            usingComparator:(NSComparator)cmp;
@end

@interface NSDictionary (BlockAdditions)
- (NSSet *)keysOfEntriesPassingTest:(BOOL (^)(id key, id obj, BOOL *stop))predicate;
- (NSArray *)objectsForKeys:(NSArray *)keys notFoundMarker:(id)marker;
- (NSString *)descriptionWithLocale:(id)locale;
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
@end

@interface NSMutableSet (Additions)
- (void)setSet:(NSSet *)other;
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
@end

@interface NSArray (Additions)
- (NSString *)descriptionWithLocale:(id)locale;
@end

@interface NSNumber (Additions)
- (id)initWithLong:(long)value;
- (NSString *)descriptionWithLocale:(id)locale;
@end

@interface NSDecimalNumber (Additions)
+ (NSDecimalNumber *)decimalNumberWithString:(NSString *)s locale:(id)locale;
+ (NSDecimalNumber *)notANumber;
@end

@interface NSURL (Additions)
- (id)initWithScheme:(NSString *)scheme host:(NSString *)host path:(NSString *)path;
@end

@interface NSObject (Additions)
- (void)performSelector:(SEL)aSelector onThread:(NSThread *)thr withObject:(id)arg waitUntilDone:(BOOL)wait
                  modes:(NSArray *)modes;
- (void)removeObserver:(NSObject *)observer forKeyPath:(NSString *)keyPath context:(void *)context;
@end

@interface NSOrderedSet (Subscripts)
- (id)objectAtIndexedSubscript:(NSUInteger)index;
@end

@interface NSCoder (Additions)
- (id)decodeObjectOfClass:(Class)aClass forKey:(NSString *)key;
@end

@interface NSBundle (Additions)
+ (NSBundle *)bundleForClass:(Class)aClass;
@end

@interface NSError (Additions)
- (NSString *)localizedFailureReason;
@end

@interface NSCharacterSet (Additions)
+ (id)controlCharacterSet;
@end

#endif
