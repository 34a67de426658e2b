/* Guest SDK: UIActionSheet and its delegate protocol. */
#ifndef _VH_UIKIT_UIACTIONSHEET_H
#define _VH_UIKIT_UIACTIONSHEET_H
#include <UIKit/UIView.h>

/* Lets code build a sheet of buttons, present it from a view, bar or rect, and learn through a
   delegate which button was tapped. Buttons are known by index: addButtonWithTitle: returns one,
   the cancel, destructive and first-other accessors use the same numbering, and the delegate
   callbacks report in it. The class is named ahead of its interface because the protocol takes it
   as an argument. */
@class UIActionSheet;

/* Signed because UIKit's automatic style is -1, which an unsigned type would turn into a huge
   number. */
typedef NSInteger UIActionSheetStyle;

/* The methods are optional, so a sender has to test respondsToSelector: before calling one. For a
   tap UIKit sends clicked, then will dismiss, then did dismiss, with the same index. */
@protocol UIActionSheetDelegate <NSObject>
@optional
- (void)actionSheet:(UIActionSheet *)actionSheet clickedButtonAtIndex:(NSInteger)buttonIndex;
- (void)actionSheetCancel:(UIActionSheet *)actionSheet;
- (void)willPresentActionSheet:(UIActionSheet *)actionSheet;
- (void)didPresentActionSheet:(UIActionSheet *)actionSheet;
- (void)actionSheet:(UIActionSheet *)actionSheet willDismissWithButtonIndex:(NSInteger)buttonIndex;
- (void)actionSheet:(UIActionSheet *)actionSheet didDismissWithButtonIndex:(NSInteger)buttonIndex;
@end

@interface UIActionSheet : UIView
- (id)initWithTitle:(NSString *)title delegate:(id)delegate cancelButtonTitle:(NSString *)cancelButtonTitle
    destructiveButtonTitle:(NSString *)destructiveButtonTitle otherButtonTitles:(NSString *)otherButtonTitles, ...;
- (NSInteger)addButtonWithTitle:(NSString *)title;
- (NSInteger)numberOfButtons;
- (NSString *)buttonTitleAtIndex:(NSInteger)buttonIndex;
- (NSString *)title;
- (void)setTitle:(NSString *)title;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (NSInteger)cancelButtonIndex;
- (void)setCancelButtonIndex:(NSInteger)index;
- (NSInteger)destructiveButtonIndex;
- (void)setDestructiveButtonIndex:(NSInteger)index;
- (NSInteger)firstOtherButtonIndex;
- (UIActionSheetStyle)actionSheetStyle;
- (void)setActionSheetStyle:(UIActionSheetStyle)style;
- (BOOL)isVisible;
- (void)showInView:(UIView *)view;
- (void)showFromTabBar:(id)view;
- (void)showFromToolbar:(id)view;
- (void)showFromRect:(CGRect)rect inView:(UIView *)view animated:(BOOL)animated;
- (void)showFromBarButtonItem:(id)item animated:(BOOL)animated;
- (void)dismissWithClickedButtonIndex:(NSInteger)buttonIndex animated:(BOOL)animated;
@end
#endif
