/* Guest SDK: operation queues. */
#ifndef _VH_NSOPERATIONQUEUE_H
#define _VH_NSOPERATIONQUEUE_H
#include <Foundation/Foundation.h>

@interface NSOperationQueue : NSObject
+ (NSOperationQueue *)mainQueue;
@end
#endif
