/* Guest SDK: GLKit's view. */
#ifndef _VH_GLKIT_GLKIT_H
#define _VH_GLKIT_GLKIT_H
#import <GLKit/GLKView.h>
#endif
