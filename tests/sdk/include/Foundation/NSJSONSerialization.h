// JSON reading and writing, NSData's base64 methods and the later set comparisons.
#pragma once
#include <Foundation/Foundation.h>

// Declares conversion between JSON and Foundation objects, over NSData or streams, then adds
// base64 to NSData and comparison and intersection to sets. The option constants are bits to be
// joined with |.
enum {
  NSJSONReadingMutableContainers = 1 << 0,
  NSJSONReadingMutableLeaves = 1 << 1,
  NSJSONReadingAllowFragments = 1 << 2,
};
typedef NSUInteger NSJSONReadingOptions;
enum { NSJSONWritingPrettyPrinted = 1 << 0 };
typedef NSUInteger NSJSONWritingOptions;

@interface NSJSONSerialization : NSObject
+ (BOOL)isValidJSONObject:(id)obj;
+ (NSData *)dataWithJSONObject:(id)obj options:(NSJSONWritingOptions)opt error:(NSError **)error;
+ (id)JSONObjectWithData:(NSData *)data options:(NSJSONReadingOptions)opt error:(NSError **)error;
+ (id)JSONObjectWithStream:(NSInputStream *)stream options:(NSJSONReadingOptions)opt error:(NSError **)error;
+ (NSInteger)writeJSONObject:(id)obj toStream:(NSOutputStream *)stream options:(NSJSONWritingOptions)opt
                       error:(NSError **)error;
// Writing an object that JSON can't hold raises an exception, so ask isValidJSONObject: first.
// Streams must already be open.
@end

enum {
  // Choose one line length and add line ends to it: 76 characters with line feeds is 2 | 32 = 34.
  // Option 0 gives one unbroken line.
  NSDataBase64Encoding64CharacterLineLength = 1UL << 0,
  NSDataBase64Encoding76CharacterLineLength = 1UL << 1,
  NSDataBase64EncodingEndLineWithCarriageReturn = 1UL << 4,
  NSDataBase64EncodingEndLineWithLineFeed = 1UL << 5,
};
typedef NSUInteger NSDataBase64EncodingOptions;
// Needed for text with line breaks, since without it a newline makes decoding return nil.
enum { NSDataBase64DecodingIgnoreUnknownCharacters = 1UL << 0 };
typedef NSUInteger NSDataBase64DecodingOptions;

@interface NSData (Base64)
- (id)initWithBase64EncodedString:(NSString *)base64String options:(NSDataBase64DecodingOptions)options;
- (NSString *)base64EncodedStringWithOptions:(NSDataBase64EncodingOptions)options;
- (id)initWithBase64EncodedData:(NSData *)base64Data options:(NSDataBase64DecodingOptions)options;
- (NSData *)base64EncodedDataWithOptions:(NSDataBase64EncodingOptions)options;
- (id)initWithBase64Encoding:(NSString *)base64String;
- (NSString *)base64Encoding;
@end

@interface NSSet (Comparison)
- (BOOL)isEqualToSet:(NSSet *)otherSet;
- (BOOL)isSubsetOfSet:(NSSet *)otherSet;
@end

@interface NSMutableSet (Intersection)
- (void)intersectSet:(NSSet *)otherSet;
// Changes the receiver, keeping members found in both sets.
@end
