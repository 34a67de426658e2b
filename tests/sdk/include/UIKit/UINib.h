/* Guest SDK: nibs: UINib, the awakeFromNib message and the options key of the external objects. */
#ifndef _VH_UIKIT_UINIB_H
#define _VH_UIKIT_UINIB_H
#include <Foundation/Foundation.h>

/* The options key of the external objects, and its 3.0 name. */
extern NSString *const UINibExternalObjects;
extern NSString *const UINibProxiesKey;

@interface UINib : NSObject
+ (UINib *)nibWithNibName:(NSString *)name bundle:(NSBundle *)bundleOrNil;
+ (UINib *)nibWithData:(NSData *)data bundle:(NSBundle *)bundleOrNil;
- (NSArray *)instantiateWithOwner:(id)ownerOrNil options:(NSDictionary *)optionsOrNil;
@end

@interface NSObject (UINibLoadingAdditions)
- (void)awakeFromNib;
@end

#endif
