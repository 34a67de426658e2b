/* Guest SDK: UIImagePickerController and its delegate protocol. */
#ifndef _VH_UIKIT_UIIMAGEPICKERCONTROLLER_H
#define _VH_UIKIT_UIIMAGEPICKERCONTROLLER_H
#include <UIKit/UINavigationController.h>

typedef NSInteger UIImagePickerControllerSourceType;
enum {
  UIImagePickerControllerSourceTypePhotoLibrary = 0,
  UIImagePickerControllerSourceTypeCamera = 1,
  UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2
};

@class UIImagePickerController;

/* The keys of the info dictionary a picker hands its delegate. */
extern NSString *const UIImagePickerControllerMediaType;
extern NSString *const UIImagePickerControllerOriginalImage;
extern NSString *const UIImagePickerControllerEditedImage;
extern NSString *const UIImagePickerControllerCropRect;
extern NSString *const UIImagePickerControllerMediaURL;
extern NSString *const UIImagePickerControllerReferenceURL;
extern NSString *const UIImagePickerControllerMediaMetadata;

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
@end
#endif
