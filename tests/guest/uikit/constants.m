/* UIKit's exported constants from the app's side: every name's text, one object per name, and
   the two numeric constants' bits. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>
#include <string.h>

struct Name {
    const char *symbol;
    NSString *const *cell;
};

static const struct Name kNames[] = {
    {"UIDeviceOrientationDidChangeNotification", &UIDeviceOrientationDidChangeNotification},
    {"UIApplicationStatusBarOrientationUserInfoKey", &UIApplicationStatusBarOrientationUserInfoKey},
    {"kCATransactionDisableActions", &kCATransactionDisableActions},
    {"UIApplicationDidBecomeActiveNotification", &UIApplicationDidBecomeActiveNotification},
    {"UIApplicationWillResignActiveNotification", &UIApplicationWillResignActiveNotification},
    {"UIApplicationDidEnterBackgroundNotification", &UIApplicationDidEnterBackgroundNotification},
    {"UIApplicationWillEnterForegroundNotification", &UIApplicationWillEnterForegroundNotification},
    {"UIApplicationWillTerminateNotification", &UIApplicationWillTerminateNotification},
    {"UIApplicationDidFinishLaunchingNotification", &UIApplicationDidFinishLaunchingNotification},
    {"UIKeyboardWillShowNotification", &UIKeyboardWillShowNotification},
    {"UIKeyboardWillHideNotification", &UIKeyboardWillHideNotification},
    {"UIKeyboardDidShowNotification", &UIKeyboardDidShowNotification},
    {"UIKeyboardDidHideNotification", &UIKeyboardDidHideNotification},
    {"UIKeyboardFrameBeginUserInfoKey", &UIKeyboardFrameBeginUserInfoKey},
    {"UIKeyboardFrameEndUserInfoKey", &UIKeyboardFrameEndUserInfoKey},
    {"UIKeyboardBoundsUserInfoKey", &UIKeyboardBoundsUserInfoKey},
    {"UIKeyboardCenterBeginUserInfoKey", &UIKeyboardCenterBeginUserInfoKey},
    {"UIKeyboardCenterEndUserInfoKey", &UIKeyboardCenterEndUserInfoKey},
    {"UIKeyboardAnimationDurationUserInfoKey", &UIKeyboardAnimationDurationUserInfoKey},
    {"UIKeyboardAnimationCurveUserInfoKey", &UIKeyboardAnimationCurveUserInfoKey},
    {"UITextFieldTextDidChangeNotification", &UITextFieldTextDidChangeNotification},
    {"UITextFieldTextDidBeginEditingNotification", &UITextFieldTextDidBeginEditingNotification},
    {"UITextFieldTextDidEndEditingNotification", &UITextFieldTextDidEndEditingNotification},
    {"UITextViewTextDidChangeNotification", &UITextViewTextDidChangeNotification},
    {"UITextViewTextDidBeginEditingNotification", &UITextViewTextDidBeginEditingNotification},
    {"UITextViewTextDidEndEditingNotification", &UITextViewTextDidEndEditingNotification},
    {"UIWindowDidBecomeHiddenNotification", &UIWindowDidBecomeHiddenNotification},
    {"UIApplicationLaunchOptionsLocalNotificationKey", &UIApplicationLaunchOptionsLocalNotificationKey},
    {"UIApplicationLaunchOptionsRemoteNotificationKey", &UIApplicationLaunchOptionsRemoteNotificationKey},
    {"UILocalNotificationDefaultSoundName", &UILocalNotificationDefaultSoundName},
    {"UIScreenDidConnectNotification", &UIScreenDidConnectNotification},
    {"UIScreenDidDisconnectNotification", &UIScreenDidDisconnectNotification},
    {"UIScreenModeDidChangeNotification", &UIScreenModeDidChangeNotification},
    {"kCATransitionFade", &kCATransitionFade},
    {"kCATransitionMoveIn", &kCATransitionMoveIn},
    {"kCATransitionPush", &kCATransitionPush},
    {"kCATransitionReveal", &kCATransitionReveal},
    {"kCATransitionFromLeft", &kCATransitionFromLeft},
    {"kCATransitionFromRight", &kCATransitionFromRight},
    {"kCATransitionFromTop", &kCATransitionFromTop},
    {"kCATransitionFromBottom", &kCATransitionFromBottom},
    {"UIImagePickerControllerMediaType", &UIImagePickerControllerMediaType},
    {"UIImagePickerControllerOriginalImage", &UIImagePickerControllerOriginalImage},
    {"UIImagePickerControllerEditedImage", &UIImagePickerControllerEditedImage},
    {"UIImagePickerControllerCropRect", &UIImagePickerControllerCropRect},
    {"UIImagePickerControllerMediaURL", &UIImagePickerControllerMediaURL},
    {"UIImagePickerControllerReferenceURL", &UIImagePickerControllerReferenceURL},
    {"UIImagePickerControllerMediaMetadata", &UIImagePickerControllerMediaMetadata},
    {"kCAFilterNearest", &kCAFilterNearest},
    {"kCAFilterLinear", &kCAFilterLinear},
    {"kCAFilterTrilinear", &kCAFilterTrilinear},
};

int main(void) {
    for (unsigned i = 0; i < sizeof kNames / sizeof kNames[0]; i++)
        printf("%s: %s\n", kNames[i].symbol, [*kNames[i].cell UTF8String]);
    /* The cells hold interned objects: the same one for the same text, never freed by releases. */
    NSString *first = *(NSString *const volatile *)&kCATransitionPush;
    NSString *again = *(NSString *const volatile *)&kCATransitionPush;
    [first release];
    [first release];
    printf("push same object: %d, equal to literal: %d, still readable: %s\n", first == again,
           [again isEqualToString:@"push"], [again UTF8String]);
    printf("distinct names distinct objects: %d\n",
           (id)UIKeyboardWillShowNotification != (id)UIKeyboardWillHideNotification);
    float level = UIWindowLevelStatusBar;
    unsigned bits;
    memcpy(&bits, &level, 4);
    printf("UIWindowLevelStatusBar: %g bits 0x%08x\n", level, bits);
    printf("UIBackgroundTaskInvalid: %u size %u\n", (unsigned)UIBackgroundTaskInvalid,
           (unsigned)sizeof UIBackgroundTaskInvalid);
    return 0;
}
