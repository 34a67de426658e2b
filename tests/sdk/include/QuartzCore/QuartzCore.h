/* Guest SDK: a little QuartzCore: the transaction and transition names. */
#ifndef _VH_QUARTZCORE_H
#define _VH_QUARTZCORE_H
#include <Foundation/Foundation.h>
#include <QuartzCore/CALayer.h>

__BEGIN_DECLS
extern NSString *const kCATransactionDisableActions;
extern NSString *const kCATransitionFade;
extern NSString *const kCATransitionMoveIn;
extern NSString *const kCATransitionPush;
extern NSString *const kCATransitionReveal;
extern NSString *const kCATransitionFromLeft;
extern NSString *const kCATransitionFromRight;
extern NSString *const kCATransitionFromTop;
extern NSString *const kCATransitionFromBottom;
__END_DECLS
#include <QuartzCore/CALayerProperties.h>
#endif
