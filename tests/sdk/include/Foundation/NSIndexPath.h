/* Guest SDK: NSIndexPath, a list of indexes; table views use [section, row]. */
#ifndef _VH_NSINDEXPATH_H
#define _VH_NSINDEXPATH_H

/* Declares an immutable list of indexes: adding or removing an index returns a new path, and
   compare: goes position by position from the first. The buffer for getIndexes: must have room for
   length entries. */
@interface NSIndexPath : NSObject <NSCopying, NSCoding>
+ (instancetype)indexPathWithIndex:(NSUInteger)index;
+ (instancetype)indexPathWithIndexes:(const NSUInteger *)indexes length:(NSUInteger)length;
- (instancetype)initWithIndex:(NSUInteger)index;
- (instancetype)initWithIndexes:(const NSUInteger *)indexes length:(NSUInteger)length;
- (NSIndexPath *)indexPathByAddingIndex:(NSUInteger)index;
- (NSIndexPath *)indexPathByRemovingLastIndex;
- (void)getIndexes:(NSUInteger *)indexes;
- (NSUInteger)indexAtPosition:(NSUInteger)position;
- (NSUInteger)length;
- (NSComparisonResult)compare:(NSIndexPath *)other;
@end

#endif
