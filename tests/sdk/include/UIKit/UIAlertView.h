/* Guest SDK: UIAlertView and its delegate protocol. */
#ifndef _VH_UIKIT_UIALERTVIEW_H
#define _VH_UIKIT_UIALERTVIEW_H
#include <UIKit/UIView.h>

/* Shows a message with buttons and, depending on the style, text fields, and reports the chosen
   button to a delegate by index. The style is set before show; typed text is then read through
   textFieldAtIndex: inside a delegate callback. UITextField is only named here, so code that
   messages a returned field needs that class's own header. */
@class UIAlertView, UITextField;
typedef NSInteger UIAlertViewStyle;
enum {
    UIAlertViewStyleDefault = 0,
    /* One field whose characters are masked, at index 0. */
    UIAlertViewStyleSecureTextInput = 1,
    UIAlertViewStylePlainTextInput = 2,
    /* Gives two fields: index 0 is the login and index 1 the masked password. The single-field
       styles have index 0 only. */
    UIAlertViewStyleLoginAndPasswordInput = 3,
};

/* A delegate may implement just the callbacks it needs, so each one is checked for before it is
   sent. */
@protocol UIAlertViewDelegate <NSObject>
@optional
- (void)alertView:(UIAlertView *)alertView clickedButtonAtIndex:(NSInteger)buttonIndex;
- (void)willPresentAlertView:(UIAlertView *)alertView;
- (void)didPresentAlertView:(UIAlertView *)alertView;
- (void)alertView:(UIAlertView *)alertView willDismissWithButtonIndex:(NSInteger)buttonIndex;
- (void)alertView:(UIAlertView *)alertView didDismissWithButtonIndex:(NSInteger)buttonIndex;
@end

@interface UIAlertView : UIView
- (id)initWithTitle:(NSString *)title message:(NSString *)message delegate:(id)delegate
    cancelButtonTitle:(NSString *)cancelButtonTitle otherButtonTitles:(NSString *)otherButtonTitles, ...;
- (NSInteger)addButtonWithTitle:(NSString *)title;
- (NSString *)buttonTitleAtIndex:(NSInteger)buttonIndex;
- (NSInteger)numberOfButtons;
- (NSInteger)cancelButtonIndex;
- (void)setCancelButtonIndex:(NSInteger)index;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (void)show;
- (void)dismissWithClickedButtonIndex:(NSInteger)buttonIndex animated:(BOOL)animated;
- (BOOL)isVisible;
- (NSString *)title;
- (void)setTitle:(NSString *)title;
- (NSString *)message;
- (void)setMessage:(NSString *)message;
- (NSInteger)firstOtherButtonIndex;
- (UIAlertViewStyle)alertViewStyle;
- (void)setAlertViewStyle:(UIAlertViewStyle)style;
- (UITextField *)textFieldAtIndex:(NSInteger)index;
@end
#endif
