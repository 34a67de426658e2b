/* Guest SDK: keyed coding and property lists: NSCoder, NSKeyedUnarchiver, NSKeyedArchiver and
   NSPropertyListSerialization. The geometry coding methods are in UIKit.h. */
#ifndef _VH_FOUNDATION_NSARCHIVING_H
#define _VH_FOUNDATION_NSARCHIVING_H

/* Declares how objects write their state to a coder and are rebuilt from it, and how property
   lists turn into bytes and back. An object's NSCoding methods receive a coder, on which they call
   the encode or decode methods of NSCoder; the keyed archiver and unarchiver are its two
   subclasses here. A writing session runs from initForWritingWithMutableData: through the encode
   calls to finishEncoding, a reading session from initForReadingWithData: to finishDecoding.
   Output format, delegate and class name mappings must be set before the calls they are meant to
   affect. */
@class NSData, NSMutableData, NSString, NSError, NSInputStream, NSOutputStream;

/* The two methods mirror each other: what one stores under a key, the other must read under the
   same key and with a matching type. A caller must use the object that initWithCoder: returns,
   since an initializer may return a different one from its receiver. */
@protocol NSCoding
- (void)encodeWithCoder:(id)coder;
- (id)initWithCoder:(id)coder;
@end

@interface NSCoder : NSObject
- (BOOL)allowsKeyedCoding;
- (BOOL)requiresSecureCoding;
- (id)decodeObject;
- (void)decodeValueOfObjCType:(const char *)type at:(void *)data;
- (int)decodeIntForKey:(NSString *)key;
- (NSInteger)decodeIntegerForKey:(NSString *)key;
- (int32_t)decodeInt32ForKey:(NSString *)key;
- (int64_t)decodeInt64ForKey:(NSString *)key;
- (BOOL)decodeBoolForKey:(NSString *)key;
- (float)decodeFloatForKey:(NSString *)key;
- (double)decodeDoubleForKey:(NSString *)key;
- (id)decodeObjectForKey:(NSString *)key;
- (BOOL)containsValueForKey:(NSString *)key;
- (const uint8_t *)decodeBytesForKey:(NSString *)key returnedLength:(NSUInteger *)length;
- (void)encodeObject:(id)object forKey:(NSString *)key;
- (void)encodeConditionalObject:(id)object forKey:(NSString *)key;
- (void)encodeBool:(BOOL)value forKey:(NSString *)key;
- (void)encodeInt:(int)value forKey:(NSString *)key;
- (void)encodeInteger:(NSInteger)value forKey:(NSString *)key;
- (void)encodeInt32:(int32_t)value forKey:(NSString *)key;
- (void)encodeInt64:(int64_t)value forKey:(NSString *)key;
- (void)encodeFloat:(float)value forKey:(NSString *)key;
- (void)encodeDouble:(double)value forKey:(NSString *)key;
- (void)encodeBytes:(const uint8_t *)bytes length:(NSUInteger)length forKey:(NSString *)key;
- (void)encodeValueOfObjCType:(const char *)type at:(const void *)address;
- (void)encodeDataObject:(NSData *)data;
- (NSData *)decodeDataObject;
- (NSInteger)versionForClassName:(NSString *)className;
- (void)encodeObject:(id)object;
- (void)encodeRootObject:(id)root;
- (void)encodeBycopyObject:(id)object;
- (void)encodeByrefObject:(id)object;
- (void)encodeConditionalObject:(id)object;
- (void)encodePropertyList:(id)plist;
- (id)decodePropertyList;
- (void)encodeBytes:(const void *)bytes length:(NSUInteger)length;
- (void *)decodeBytesWithReturnedLength:(NSUInteger *)length;
- (void)encodeArrayOfObjCType:(const char *)type count:(NSUInteger)count at:(const void *)array;
- (void)decodeArrayOfObjCType:(const char *)type count:(NSUInteger)count at:(void *)array;
- (void)encodeValuesOfObjCTypes:(const char *)types, ...;
- (void)decodeValuesOfObjCTypes:(const char *)types, ...;
- (NSZone *)objectZone;
- (void)setObjectZone:(NSZone *)zone;
- (unsigned)systemVersion;
/* Values coded without a key are found by position, so they must be decoded in the order and with
   the types used to encode them. Keyed values can be read in any order. A missing key decodes as
   0, NO or nil, so containsValueForKey: is needed to tell a stored zero from an absent value. */
@end

@interface NSObject (NSKeyedArchiving)
- (id)awakeAfterUsingCoder:(NSCoder *)coder;
- (id)replacementObjectForKeyedArchiver:(id)archiver;
- (Class)classForKeyedArchiver;
/* These hooks let an object put another in its place: one chosen before encoding, the other
   returned by awakeAfterUsingCoder: once decoding is done. */
@end

@interface NSKeyedUnarchiver : NSCoder
+ (id)unarchiveObjectWithData:(NSData *)data;
+ (id)unarchiveObjectWithFile:(NSString *)path;
- (id)initForReadingWithData:(NSData *)data;
- (void)setDelegate:(id)delegate;
- (id)delegate;
- (void)finishDecoding;
@end

enum { NSPropertyListOpenStepFormat = 1, NSPropertyListXMLFormat_v1_0 = 100, NSPropertyListBinaryFormat_v1_0 = 200 };
/* The constants sit in an unnamed enum while the type is a separate integer, which fixes its
   width. That matters where a format is returned through a pointer: the variable must be an
   NSPropertyListFormat, not an int. */
typedef NSUInteger NSPropertyListFormat;
/* Each value widens the one before: 0 leaves everything immutable, 1 makes arrays and dictionaries
   mutable, 2 makes the strings and data inside them mutable as well. */
enum { NSPropertyListImmutable = 0, NSPropertyListMutableContainers = 1, NSPropertyListMutableContainersAndLeaves = 2 };
typedef NSUInteger NSPropertyListMutabilityOptions;
typedef NSUInteger NSPropertyListReadOptions;
typedef NSUInteger NSPropertyListWriteOptions;

/* The archive is complete only after finishEncoding, so the mutable data must not be used before
   that call. The class methods run the whole session for a single root object. */
@interface NSKeyedArchiver : NSCoder
+ (NSData *)archivedDataWithRootObject:(id)root;
+ (BOOL)archiveRootObject:(id)root toFile:(NSString *)path;
- (id)initForWritingWithMutableData:(NSMutableData *)data;
- (void)setOutputFormat:(NSPropertyListFormat)format;
- (NSPropertyListFormat)outputFormat;
- (void)finishEncoding;
@end

@interface NSPropertyListSerialization : NSObject
+ (NSData *)dataWithPropertyList:(id)plist format:(NSPropertyListFormat)format
                         options:(NSPropertyListWriteOptions)options error:(NSError **)error;
+ (id)propertyListWithData:(NSData *)data options:(NSPropertyListReadOptions)options
                    format:(NSPropertyListFormat *)format error:(NSError **)error;
+ (NSData *)dataFromPropertyList:(id)plist format:(NSPropertyListFormat)format
                errorDescription:(NSString **)description;
+ (id)propertyListFromData:(NSData *)data mutabilityOption:(NSPropertyListMutabilityOptions)option
                    format:(NSPropertyListFormat *)format errorDescription:(NSString **)description;
+ (BOOL)propertyList:(id)plist isValidForFormat:(NSPropertyListFormat)format;
+ (id)propertyListWithStream:(NSInputStream *)stream options:(NSPropertyListReadOptions)options
                      format:(NSPropertyListFormat *)format error:(NSError **)error;
+ (NSInteger)writePropertyList:(id)plist toStream:(NSOutputStream *)stream format:(NSPropertyListFormat)format
                       options:(NSPropertyListWriteOptions)options error:(NSError **)error;
@end
@protocol NSKeyedArchiverDelegate <NSObject>
@optional
- (id)archiver:(NSKeyedArchiver *)archiver willEncodeObject:(id)object;
- (void)archiver:(NSKeyedArchiver *)archiver didEncodeObject:(id)object;
- (void)archiver:(NSKeyedArchiver *)archiver willReplaceObject:(id)object withObject:(id)newObject;
- (void)archiverWillFinish:(NSKeyedArchiver *)archiver;
- (void)archiverDidFinish:(NSKeyedArchiver *)archiver;
/* The object returned by archiver:willEncodeObject: is encoded in place of the original, so a
   delegate that only observes must return the object it was given; returning nil encodes nil. */
@end
@interface NSKeyedArchiver (Delegate)
- (id<NSKeyedArchiverDelegate>)delegate;
- (void)setDelegate:(id<NSKeyedArchiverDelegate>)delegate;
/* These accessors stand in a category because their type, the delegate protocol, itself names
   NSKeyedArchiver and so follows that class. */
@end
@interface NSKeyedArchiver (ClassNames)
+ (void)setClassName:(NSString *)name forClass:(Class)cls;
+ (NSString *)classNameForClass:(Class)cls;
- (void)setClassName:(NSString *)name forClass:(Class)cls;
- (NSString *)classNameForClass:(Class)cls;
/* A name set on one archiver takes precedence there over a name set through the class method,
   which applies to all archivers. */
@end
@interface NSKeyedUnarchiver (ClassNames)
+ (void)setClass:(Class)cls forClassName:(NSString *)name;
+ (Class)classForClassName:(NSString *)name;
- (void)setClass:(Class)cls forClassName:(NSString *)name;
- (Class)classForClassName:(NSString *)name;
/* This is the reverse mapping, from stored name to class. If class B was archived under the name
   A, the reader needs setClass:B forClassName:A to get a B back. */
@end

#endif
