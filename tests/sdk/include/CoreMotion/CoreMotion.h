// Core Motion: the motion manager and its accelerometer and gyroscope samples.
#import <Foundation/Foundation.h>

typedef struct {
    double x, y, z;
} CMAcceleration;
typedef struct {
    double x, y, z;
} CMRotationRate;

@interface CMLogItem : NSObject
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

@class NSOperationQueue;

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
@end
