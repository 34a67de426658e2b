/* Guest SDK: attributed strings and paragraph styles. */
#ifndef _VH_FOUNDATION_ATTRIBUTED_STRING_H
#define _VH_FOUNDATION_ATTRIBUTED_STRING_H
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>

/* Declares text whose characters carry dictionaries of attributes, and the paragraph styles that
   can be among their values. The immutable string class answers what applies at an index or over a
   range, and its mutable subclass edits characters and attributes together. A paragraph style is
   built through its own mutable subclass, then attached to a range under
   NSParagraphStyleAttributeName. Enumeration options are separate bits, so both can be combined
   with a bitwise or. */
enum { NSAttributedStringEnumerationReverse = 1 << 1,
       /* With this bit a stretch of equal attributes may be reported in several pieces, which
          spares the work of joining neighbouring runs. */
       NSAttributedStringEnumerationLongestEffectiveRangeNotRequired = 1 << 20 };
typedef NSUInteger NSAttributedStringEnumerationOptions;

/* An effective range need not be the longest one with the same attributes; the
   longestEffectiveRange: forms search for that, but only within the given limit. To walk the runs,
   continue at the end of the returned range: after {0, 4} the next index is 4, as long as that is
   below the length. */
@interface NSAttributedString : NSObject <NSCopying, NSMutableCopying>
- (id)initWithString:(NSString *)str;
- (id)initWithString:(NSString *)str attributes:(NSDictionary *)attrs;
- (id)initWithAttributedString:(NSAttributedString *)attrStr;
- (NSString *)string;
- (NSUInteger)length;
- (NSDictionary *)attributesAtIndex:(NSUInteger)location effectiveRange:(NSRange *)range;
- (id)attribute:(NSString *)attrName atIndex:(NSUInteger)location effectiveRange:(NSRange *)range;
- (NSDictionary *)attributesAtIndex:(NSUInteger)location longestEffectiveRange:(NSRange *)range inRange:(NSRange)limit;
- (id)attribute:(NSString *)attrName atIndex:(NSUInteger)location longestEffectiveRange:(NSRange *)range
        inRange:(NSRange)limit;
- (NSAttributedString *)attributedSubstringFromRange:(NSRange)range;
- (BOOL)isEqualToAttributedString:(NSAttributedString *)other;
- (void)enumerateAttributesInRange:(NSRange)enumerationRange options:(NSAttributedStringEnumerationOptions)opts
                        usingBlock:(void (^)(NSDictionary *attrs, NSRange range, BOOL *stop))block;
- (void)enumerateAttribute:(NSString *)attrName inRange:(NSRange)enumerationRange
                   options:(NSAttributedStringEnumerationOptions)opts
                usingBlock:(void (^)(id value, NSRange range, BOOL *stop))block;
/* When a single attribute is enumerated, the block also gets the stretches that lack it, with a
   nil value. Setting *stop to YES ends the walk. */
@end

@interface NSMutableAttributedString : NSAttributedString
- (void)replaceCharactersInRange:(NSRange)range withString:(NSString *)str;
- (void)replaceCharactersInRange:(NSRange)range withAttributedString:(NSAttributedString *)attrString;
- (void)insertAttributedString:(NSAttributedString *)attrString atIndex:(NSUInteger)loc;
- (void)appendAttributedString:(NSAttributedString *)attrString;
- (void)deleteCharactersInRange:(NSRange)range;
- (void)setAttributedString:(NSAttributedString *)attrString;
- (void)setAttributes:(NSDictionary *)attrs range:(NSRange)range;
- (void)addAttribute:(NSString *)name value:(id)value range:(NSRange)range;
- (void)addAttributes:(NSDictionary *)attrs range:(NSRange)range;
- (void)removeAttribute:(NSString *)name range:(NSRange)range;
- (NSMutableString *)mutableString;
- (void)beginEditing;
- (void)endEditing;
/* setAttributes:range: replaces the whole dictionary over the range, while the add methods keep
   attributes with other names. Each beginEditing needs a matching endEditing. */
@end

typedef NSInteger NSTextAlignment;
typedef NSInteger NSLineBreakMode;
/* The type must be signed, because the natural direction is -1. */
typedef NSInteger NSWritingDirection;
enum { NSTextAlignmentLeft = 0, NSTextAlignmentCenter = 1, NSTextAlignmentRight = 2, NSTextAlignmentJustified = 3,
       NSTextAlignmentNatural = 4 };
/* Values after the first count up from 0: character wrapping is 1, clipping 2, then truncation at
   the head 3, tail 4 and middle 5. Inserting a name would shift those after it. */
enum { NSLineBreakByWordWrapping = 0, NSLineBreakByCharWrapping, NSLineBreakByClipping,
       NSLineBreakByTruncatingHead, NSLineBreakByTruncatingTail, NSLineBreakByTruncatingMiddle };
/* Zero means left to right here, so a zero-filled value does not select the natural direction. */
enum { NSWritingDirectionNatural = -1, NSWritingDirectionLeftToRight = 0, NSWritingDirectionRightToLeft = 1 };

extern NSString *const NSParagraphStyleAttributeName;

/* A tail indent above zero is measured from the leading margin, while zero or less is measured
   from the trailing one. A maximum line height of 0 means no limit. */
@interface NSParagraphStyle : NSObject <NSCopying, NSMutableCopying>
+ (NSParagraphStyle *)defaultParagraphStyle;
- (CGFloat)lineSpacing;
- (CGFloat)paragraphSpacing;
- (NSTextAlignment)alignment;
- (CGFloat)headIndent;
- (CGFloat)tailIndent;
- (CGFloat)firstLineHeadIndent;
- (CGFloat)minimumLineHeight;
- (CGFloat)maximumLineHeight;
- (NSLineBreakMode)lineBreakMode;
- (NSWritingDirection)baseWritingDirection;
- (CGFloat)lineHeightMultiple;
- (CGFloat)paragraphSpacingBefore;
- (float)hyphenationFactor;
@end

@interface NSMutableParagraphStyle : NSParagraphStyle
- (void)setLineSpacing:(CGFloat)v;
- (void)setParagraphSpacing:(CGFloat)v;
- (void)setAlignment:(NSTextAlignment)v;
- (void)setFirstLineHeadIndent:(CGFloat)v;
- (void)setHeadIndent:(CGFloat)v;
- (void)setTailIndent:(CGFloat)v;
- (void)setLineBreakMode:(NSLineBreakMode)v;
- (void)setMinimumLineHeight:(CGFloat)v;
- (void)setMaximumLineHeight:(CGFloat)v;
- (void)setBaseWritingDirection:(NSWritingDirection)v;
- (void)setLineHeightMultiple:(CGFloat)v;
- (void)setParagraphSpacingBefore:(CGFloat)v;
- (void)setHyphenationFactor:(float)v;
@end

#endif
