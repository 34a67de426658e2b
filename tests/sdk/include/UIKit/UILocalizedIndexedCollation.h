/* Guest SDK: the alphabetic sections of table views. */
#ifndef _VH_UIKIT_UILOCALIZEDINDEXEDCOLLATION_H
#define _VH_UIKIT_UILOCALIZEDINDEXEDCOLLATION_H
#include <Foundation/Foundation.h>

/* Groups objects into localised sections: sectionForObject: picks a section from the string the
   selector returns, and sortedArrayFromArray: then orders one section's objects by the same
   selector. */
@interface UILocalizedIndexedCollation : NSObject
+ (id)currentCollation;
- (NSArray *)sectionTitles;
- (NSArray *)sectionIndexTitles;
- (NSInteger)sectionForSectionIndexTitleAtIndex:(NSInteger)indexTitleIndex;
- (NSInteger)sectionForObject:(id)object collationStringSelector:(SEL)selector;
- (NSArray *)sortedArrayFromArray:(NSArray *)array collationStringSelector:(SEL)selector;
@end

#endif
