/* Guest SDK: GLKit's view and view controller. */
#ifndef _VH_GLKIT_GLKIT_H
#define _VH_GLKIT_GLKIT_H
#import <GLKit/GLKView.h>
#import <GLKit/GLKViewController.h>
#endif
