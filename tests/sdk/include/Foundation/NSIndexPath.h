/* Guest SDK: NSIndexPath, a list of indexes; table views use [section, row]. */
#ifndef _VH_NSINDEXPATH_H
#define _VH_NSINDEXPATH_H

@interface NSIndexPath : NSObject <NSCopying>
+ (instancetype)indexPathWithIndex:(NSUInteger)index;
+ (instancetype)indexPathWithIndexes:(const NSUInteger *)indexes length:(NSUInteger)length;
- (NSUInteger)indexAtPosition:(NSUInteger)position;
- (NSUInteger)length;
- (NSComparisonResult)compare:(NSIndexPath *)other;
@end

#endif
