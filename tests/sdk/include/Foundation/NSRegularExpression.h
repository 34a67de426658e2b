/* Guest SDK: regular expressions and their match results. */
#ifndef _VH_FOUNDATION_REGULAR_EXPRESSION_H
#define _VH_FOUNDATION_REGULAR_EXPRESSION_H
#import <Foundation/Foundation.h>

/* Declares compiled patterns and the results they produce. Options fixed at creation decide how
   the pattern is read, while matching options apply to a single search over a given range. The
   search methods report NSTextCheckingResult objects whose ranges refer to the searched string,
   and the replacement methods expand a template from those ranges. Literal text needs
   escapedPatternForString: for a pattern and escapedTemplateForString: for a template. */
@class NSRegularExpression;

enum {
    NSRegularExpressionCaseInsensitive = 1 << 0,
    NSRegularExpressionAllowCommentsAndWhitespace = 1 << 1,
    /* Treats the whole pattern as literal text, so "a.b" matches only those three characters and
       not "axb". */
    NSRegularExpressionIgnoreMetacharacters = 1 << 2,
    NSRegularExpressionDotMatchesLineSeparators = 1 << 3,
    NSRegularExpressionAnchorsMatchLines = 1 << 4,
    NSRegularExpressionUseUnixLineSeparators = 1 << 5,
    NSRegularExpressionUseUnicodeWordBoundaries = 1 << 6
};
typedef NSUInteger NSRegularExpressionOptions;

enum {
    NSMatchingReportProgress = 1 << 0,
    NSMatchingReportCompletion = 1 << 1,
    /* Accepts a match only at the start of the search range, not further along it. */
    NSMatchingAnchored = 1 << 2,
    NSMatchingWithTransparentBounds = 1 << 3,
    NSMatchingWithoutAnchoringBounds = 1 << 4
};
typedef NSUInteger NSMatchingOptions;

/* Flags handed to the enumeration block, a separate set from the matching options. Progress and
   completion calls can pass a nil result, so test it before reading ranges. */
enum { NSMatchingProgress = 1 << 0, NSMatchingCompleted = 1 << 1, NSMatchingHitEnd = 1 << 2,
       NSMatchingRequiredEnd = 1 << 3, NSMatchingInternalError = 1 << 4 };
typedef NSUInteger NSMatchingFlags;

enum { NSTextCheckingTypeRegularExpression = 1ULL << 10 };
typedef uint64_t NSTextCheckingType;

@interface NSTextCheckingResult : NSObject <NSCopying, NSCoding>
@property (readonly) NSTextCheckingType resultType;
/* The whole match, the same as rangeAtIndex:0. */
@property (readonly) NSRange range;
/* One more than the number of capture groups. "(a)(b)?" has two groups and gives three ranges;
   matched against "a", the range at index 2 has location NSNotFound, so check before taking a
   substring. */
@property (readonly) NSUInteger numberOfRanges;
@property (readonly) NSRegularExpression *regularExpression;
- (NSRange)rangeAtIndex:(NSUInteger)idx;
- (NSTextCheckingResult *)resultByAdjustingRangesWithOffset:(NSInteger)offset;
@end

@interface NSRegularExpression : NSObject <NSCopying, NSCoding>
+ (NSRegularExpression *)regularExpressionWithPattern:(NSString *)pattern options:(NSRegularExpressionOptions)options
                                                error:(NSError **)error;
- (id)initWithPattern:(NSString *)pattern options:(NSRegularExpressionOptions)options error:(NSError **)error;
@property (readonly) NSString *pattern;
@property (readonly) NSRegularExpressionOptions options;
@property (readonly) NSUInteger numberOfCaptureGroups;
+ (NSString *)escapedPatternForString:(NSString *)string;
+ (NSString *)escapedTemplateForString:(NSString *)string;
- (void)enumerateMatchesInString:(NSString *)string options:(NSMatchingOptions)options range:(NSRange)range
                      usingBlock:(void (^)(NSTextCheckingResult *result, NSMatchingFlags flags, BOOL *stop))block;
- (NSArray *)matchesInString:(NSString *)string options:(NSMatchingOptions)options range:(NSRange)range;
- (NSUInteger)numberOfMatchesInString:(NSString *)string options:(NSMatchingOptions)options range:(NSRange)range;
- (NSTextCheckingResult *)firstMatchInString:(NSString *)string options:(NSMatchingOptions)options range:(NSRange)range;
- (NSRange)rangeOfFirstMatchInString:(NSString *)string options:(NSMatchingOptions)options range:(NSRange)range;
- (NSString *)stringByReplacingMatchesInString:(NSString *)string options:(NSMatchingOptions)options
                                         range:(NSRange)range withTemplate:(NSString *)templ;
- (NSUInteger)replaceMatchesInString:(NSMutableString *)string options:(NSMatchingOptions)options range:(NSRange)range
                        withTemplate:(NSString *)templ;
- (NSString *)replacementStringForResult:(NSTextCheckingResult *)result inString:(NSString *)string
                                  offset:(NSInteger)offset template:(NSString *)templ;
@end

#endif
