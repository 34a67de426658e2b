/* Guest SDK: UIImagePickerController and its delegate protocol. */
#ifndef _VH_UIKIT_UIIMAGEPICKERCONTROLLER_H
#define _VH_UIKIT_UIIMAGEPICKERCONTROLLER_H
#include <UIKit/UINavigationController.h>

/* Presents the system screens for choosing a photo or movie, or for shooting one, and hands the
   result to a delegate as a dictionary. A caller checks that a source type is available, sets it,
   narrows the media types and presents the controller; the delegate then hears of a cancel or a
   finished pick. The camera settings and capture calls are meaningful only while the source type
   is the camera. */
typedef NSInteger UIImagePickerControllerSourceType;
enum {
  UIImagePickerControllerSourceTypePhotoLibrary = 0,
  UIImagePickerControllerSourceTypeCamera = 1,
  UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2
};

typedef NSInteger UIImagePickerControllerCameraDevice;
/* isCameraDeviceAvailable: takes a bare NSInteger, which is what the device type is, so these
   constants pass unchanged. */
enum { UIImagePickerControllerCameraDeviceRear = 0, UIImagePickerControllerCameraDeviceFront = 1 };
typedef NSInteger UIImagePickerControllerCameraCaptureMode;
/* The matching media type has to be in mediaTypes first: image for photo mode, movie for video
   mode. */
enum { UIImagePickerControllerCameraCaptureModePhoto = 0, UIImagePickerControllerCameraCaptureModeVideo = 1 };
typedef NSInteger UIImagePickerControllerCameraFlashMode;
/* Off is -1 and auto is 0, so a plain truth test misleads: off counts as true and auto as false. */
enum {
  UIImagePickerControllerCameraFlashModeOff = -1,
  UIImagePickerControllerCameraFlashModeAuto = 0,
  UIImagePickerControllerCameraFlashModeOn = 1
};
typedef NSInteger UIImagePickerControllerQualityType;
/* The numbers do not follow quality: 640x480 is 3, after Low at 2, yet is the sharper of those
   two. Compare with == and not with < or >. */
enum {
  UIImagePickerControllerQualityTypeHigh = 0,
  UIImagePickerControllerQualityTypeMedium = 1,
  UIImagePickerControllerQualityTypeLow = 2,
  UIImagePickerControllerQualityType640x480 = 3
};

/* Named early because the delegate protocol takes a picker before the interface appears. */
@class UIImagePickerController;

/* The keys of the info dictionary a picker hands its delegate. */
extern NSString *const UIImagePickerControllerMediaType;
/* The picture before cropping, which remains the one to use when there is no edited image. */
extern NSString *const UIImagePickerControllerOriginalImage;
/* Filled in only when editing is enabled, so a reader should expect nil here. */
extern NSString *const UIImagePickerControllerEditedImage;
/* An NSValue holding a CGRect in the original image's coordinates; unwrap it with CGRectValue. */
extern NSString *const UIImagePickerControllerCropRect;
/* An NSURL for the movie file; a movie pick is read through this key instead of the image keys. */
extern NSString *const UIImagePickerControllerMediaURL;
extern NSString *const UIImagePickerControllerReferenceURL;
/* Supplied for still photos newly taken with the camera, not for ones chosen from the library. */
extern NSString *const UIImagePickerControllerMediaMetadata;

/* The picker stays on screen after either callback until it is dismissed, which is the delegate's
   job. */
@protocol UIImagePickerControllerDelegate <NSObject>
@optional
- (void)imagePickerControllerDidCancel:(UIImagePickerController *)picker;
- (void)imagePickerController:(UIImagePickerController *)picker didFinishPickingMediaWithInfo:(NSDictionary *)info;
@end

@interface UIImagePickerController : UINavigationController
+ (BOOL)isSourceTypeAvailable:(UIImagePickerControllerSourceType)sourceType;
+ (BOOL)isCameraDeviceAvailable:(NSInteger)cameraDevice;
+ (NSArray *)availableMediaTypesForSourceType:(UIImagePickerControllerSourceType)sourceType;
- (UIImagePickerControllerSourceType)sourceType;
- (void)setSourceType:(UIImagePickerControllerSourceType)sourceType;
- (BOOL)allowsEditing;
- (void)setAllowsEditing:(BOOL)flag;
- (BOOL)allowsImageEditing;
- (void)setAllowsImageEditing:(BOOL)flag;
- (NSArray *)mediaTypes;
- (void)setMediaTypes:(NSArray *)types;
+ (BOOL)isFlashAvailableForCameraDevice:(UIImagePickerControllerCameraDevice)cameraDevice;
+ (NSArray *)availableCaptureModesForCameraDevice:(UIImagePickerControllerCameraDevice)cameraDevice;
- (UIImagePickerControllerCameraDevice)cameraDevice;
- (void)setCameraDevice:(UIImagePickerControllerCameraDevice)device;
- (UIImagePickerControllerCameraCaptureMode)cameraCaptureMode;
- (void)setCameraCaptureMode:(UIImagePickerControllerCameraCaptureMode)mode;
- (UIImagePickerControllerCameraFlashMode)cameraFlashMode;
- (void)setCameraFlashMode:(UIImagePickerControllerCameraFlashMode)mode;
- (UIImagePickerControllerQualityType)videoQuality;
- (void)setVideoQuality:(UIImagePickerControllerQualityType)quality;
- (NSTimeInterval)videoMaximumDuration;
- (void)setVideoMaximumDuration:(NSTimeInterval)duration;
- (BOOL)showsCameraControls;
- (void)setShowsCameraControls:(BOOL)shows;
- (UIView *)cameraOverlayView;
- (void)setCameraOverlayView:(UIView *)view;
- (CGAffineTransform)cameraViewTransform;
- (void)setCameraViewTransform:(CGAffineTransform)transform;
- (void)takePicture;
- (BOOL)startVideoCapture;
- (void)stopVideoCapture;
@end
#endif
