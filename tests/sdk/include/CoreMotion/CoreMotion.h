// Core Motion: the motion manager and its samples.
#import <Foundation/Foundation.h>

// Measured in multiples of standard gravity, so a device lying still reads a vector of length
// about 1, not 9.8.
typedef struct {
    double x, y, z;
} CMAcceleration;
// Radians per second about each axis. The layout matches CMAcceleration, but the separate type
// stops one being passed for the other.
typedef struct {
    double x, y, z;
} CMRotationRate;

// The timestamp counts seconds since the device booted and is not a calendar date. Subtract two of
// them for the time between samples: 12.52 - 12.50 is 0.02 seconds, or 50 samples a second.
@interface CMLogItem : NSObject <NSCopying, NSCoding>
- (NSTimeInterval)timestamp;
@end
@interface CMAccelerometerData : CMLogItem
- (CMAcceleration)acceleration;
@end
@interface CMGyroData : CMLogItem
- (CMRotationRate)rotationRate;
@end

typedef void (^CMAccelerometerHandler)(CMAccelerometerData *data, NSError *error);
typedef void (^CMGyroHandler)(CMGyroData *data, NSError *error);

// Forward declarations are enough here because the handlers and the manager use these classes only
// as pointers.
@class NSOperationQueue;
@class CMDeviceMotion;
@class CMMagnetometerData;
typedef void (^CMDeviceMotionHandler)(CMDeviceMotion *motion, NSError *error);
typedef void (^CMMagnetometerHandler)(CMMagnetometerData *data, NSError *error);

// Each frame has its own bit, giving 1, 2, 4 and 8, so a set of frames fits in one integer: the
// first two together are 1 | 2 = 3. Test for a frame with &, not ==.
enum {
    CMAttitudeReferenceFrameXArbitraryZVertical = 1 << 0,
    CMAttitudeReferenceFrameXArbitraryCorrectedZVertical = 1 << 1,
    CMAttitudeReferenceFrameXMagneticNorthZVertical = 1 << 2,
    CMAttitudeReferenceFrameXTrueNorthZVertical = 1 << 3
};
// One type serves both for the mask of available frames and for the single frame handed to a start
// call.
typedef NSUInteger CMAttitudeReferenceFrame;

// Each sensor can be read in two ways: start it plainly and poll its data property, or start it
// with a queue and handler that receive each sample. Intervals are in seconds, so 0.01 asks for
// 100 samples a second. Check availability before starting, and stop each sensor separately.
@interface CMMotionManager : NSObject
- (BOOL)isAccelerometerAvailable;
- (BOOL)isGyroAvailable;
- (BOOL)isDeviceMotionAvailable;
- (BOOL)isMagnetometerAvailable;
- (NSTimeInterval)accelerometerUpdateInterval;
- (void)setAccelerometerUpdateInterval:(NSTimeInterval)interval;
- (NSTimeInterval)gyroUpdateInterval;
- (void)setGyroUpdateInterval:(NSTimeInterval)interval;
- (void)startAccelerometerUpdates;
- (void)startAccelerometerUpdatesToQueue:(NSOperationQueue *)queue withHandler:(CMAccelerometerHandler)handler;
- (void)stopAccelerometerUpdates;
- (BOOL)isAccelerometerActive;
- (CMAccelerometerData *)accelerometerData;
- (void)startGyroUpdates;
- (void)startGyroUpdatesToQueue:(NSOperationQueue *)queue withHandler:(CMGyroHandler)handler;
- (void)stopGyroUpdates;
- (BOOL)isGyroActive;
- (CMGyroData *)gyroData;
- (NSTimeInterval)deviceMotionUpdateInterval;
- (void)setDeviceMotionUpdateInterval:(NSTimeInterval)interval;
+ (CMAttitudeReferenceFrame)availableAttitudeReferenceFrames;
- (CMAttitudeReferenceFrame)attitudeReferenceFrame;
- (BOOL)showsDeviceMovementDisplay;
- (void)setShowsDeviceMovementDisplay:(BOOL)shows;
- (void)startDeviceMotionUpdates;
- (void)startDeviceMotionUpdatesToQueue:(NSOperationQueue *)queue withHandler:(CMDeviceMotionHandler)handler;
- (void)startDeviceMotionUpdatesUsingReferenceFrame:(CMAttitudeReferenceFrame)frame;
- (void)startDeviceMotionUpdatesUsingReferenceFrame:(CMAttitudeReferenceFrame)frame
                                            toQueue:(NSOperationQueue *)queue
                                        withHandler:(CMDeviceMotionHandler)handler;
- (void)stopDeviceMotionUpdates;
- (BOOL)isDeviceMotionActive;
- (CMDeviceMotion *)deviceMotion;
- (NSTimeInterval)magnetometerUpdateInterval;
- (void)setMagnetometerUpdateInterval:(NSTimeInterval)interval;
- (void)startMagnetometerUpdates;
- (void)startMagnetometerUpdatesToQueue:(NSOperationQueue *)queue withHandler:(CMMagnetometerHandler)handler;
- (void)stopMagnetometerUpdates;
- (BOOL)isMagnetometerActive;
- (CMMagnetometerData *)magnetometerData;
@end
