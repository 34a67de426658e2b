// Text fields, the keyboard traits they share with text views, and UIView's endEditing:.
#pragma once

// Declares the single-line text field with its delegate, and the keyboard, return-key and
// correction types that the search bar and the text view use too, so it has to be included before
// them. The field is a UIControl, so editing is visible in two ways: as delegate calls, some of
// which can refuse a step, and as control events sent to targets. There are no includes, so
// UIView, UIControl and UITextAlignment must already be declared.
typedef NSInteger UITextBorderStyle;
// The numbers are written out because they are compiled into callers; adding a name must not shift
// the existing ones.
enum {
    UITextBorderStyleNone = 0,
    UITextBorderStyleLine = 1,
    UITextBorderStyleBezel = 2,
    UITextBorderStyleRoundedRect = 3,
};
typedef NSInteger UITextFieldViewMode;
// WhileEditing (1) and UnlessEditing (2) are opposites, not bits to combine: 3 is Always. The
// clear button and both side views use this type.
enum {
    UITextFieldViewModeNever = 0,
    UITextFieldViewModeWhileEditing = 1,
    UITextFieldViewModeUnlessEditing = 2,
    UITextFieldViewModeAlways = 3,
};
typedef NSInteger UITextSpellCheckingType;
// There are three states, so a plain truth test misleads: No is 1 and counts as true, while
// Default is 0.
enum {
    UITextSpellCheckingTypeDefault = 0,
    UITextSpellCheckingTypeNo = 1,
    UITextSpellCheckingTypeYes = 2,
};
// No constants accompany this type here, so keyboards are passed as plain integers.
typedef NSInteger UIKeyboardType;
typedef NSInteger UIReturnKeyType;
// The list has gaps: Search is 6 and Done is 9, and the values between have no name here. Keep the
// explicit numbers when adding one.
enum {
    UIReturnKeyDefault = 0,
    UIReturnKeySearch = 6,
    UIReturnKeyDone = 9,
};
typedef NSInteger UITextAutocapitalizationType;
typedef NSInteger UITextAutocorrectionType;
typedef NSInteger UIKeyboardAppearance;

// Each event has its own bit, so they can be joined into one mask: DidBegin (65536) | Changed
// (131072) gives 196608. DidEndOnExit is a separate bit from DidEnd, so a target registered for
// one does not receive the other.
enum {
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
};

// Being a category on UIView, this can be sent to a container: UIKit finds the field being edited
// within it and makes it resign. With force YES it resigns even if the delegate would refuse.
@interface UIView (UITextFieldEditing)
- (BOOL)endEditing:(BOOL)force;
@end

@class UITextField;
// The range in the change question refers to the text before the edit: for "cat", range {1, 1}
// with replacement "u" would give "cut". An insertion has length 0 and a deletion has an empty
// replacement string.
@protocol UITextFieldDelegate <NSObject>
@optional
- (BOOL)textFieldShouldBeginEditing:(UITextField *)textField;
- (void)textFieldDidBeginEditing:(UITextField *)textField;
- (BOOL)textFieldShouldEndEditing:(UITextField *)textField;
- (void)textFieldDidEndEditing:(UITextField *)textField;
- (BOOL)textField:(UITextField *)textField shouldChangeCharactersInRange:(NSRange)range
    replacementString:(NSString *)string;
- (BOOL)textFieldShouldReturn:(UITextField *)textField;
@end

@interface UITextField : UIControl
@property(nonatomic, copy) NSString *text;
@property(nonatomic, copy) NSString *placeholder;
@property(nonatomic, retain) UIFont *font;
@property(nonatomic, retain) UIColor *textColor;
@property(nonatomic) UITextAlignment textAlignment;
@property(nonatomic) UITextBorderStyle borderStyle;
// Not retained, so the delegate must outlive the field or be cleared first.
@property(nonatomic, assign) id<UITextFieldDelegate> delegate;
@property(nonatomic) UITextFieldViewMode clearButtonMode;
@property(nonatomic) BOOL clearsOnBeginEditing;
@property(nonatomic, retain) UIImage *background;
@property(nonatomic) BOOL adjustsFontSizeToFitWidth;
// This is the floor for the shrinking that adjustsFontSizeToFitWidth turns on, and has no effect
// while that is NO.
@property(nonatomic) CGFloat minimumFontSize;
// Readonly: editing begins and ends through the first-responder calls, not by assignment.
@property(nonatomic, readonly, getter=isEditing) BOOL editing;
@property(nonatomic, getter=isSecureTextEntry) BOOL secureTextEntry;
@property(nonatomic) UIKeyboardType keyboardType;
@property(nonatomic) UIReturnKeyType returnKeyType;
@property(nonatomic) UITextAutocapitalizationType autocapitalizationType;
@property(nonatomic) UITextAutocorrectionType autocorrectionType;
@property(nonatomic) UIKeyboardAppearance keyboardAppearance;
@property(nonatomic) BOOL enablesReturnKeyAutomatically;
// A non-nil view replaces the system keyboard while the field is first responder;
// inputAccessoryView is shown above whichever of them is in use.
@property(nonatomic, retain) UIView *inputView;
@property(nonatomic, retain) UIView *inputAccessoryView;
- (BOOL)hasText;
- (BOOL)isFirstResponder;
- (void)insertText:(NSString *)text;
- (void)deleteBackward;
- (UIImage *)disabledBackground;
- (void)setDisabledBackground:(UIImage *)image;
- (UIView *)leftView;
- (void)setLeftView:(UIView *)view;
- (UITextFieldViewMode)leftViewMode;
- (void)setLeftViewMode:(UITextFieldViewMode)mode;
- (UIView *)rightView;
- (void)setRightView:(UIView *)view;
- (UITextFieldViewMode)rightViewMode;
- (void)setRightViewMode:(UITextFieldViewMode)mode;
- (UITextSpellCheckingType)spellCheckingType;
- (void)setSpellCheckingType:(UITextSpellCheckingType)type;
- (CGRect)borderRectForBounds:(CGRect)bounds;
- (CGRect)textRectForBounds:(CGRect)bounds;
- (CGRect)placeholderRectForBounds:(CGRect)bounds;
- (CGRect)editingRectForBounds:(CGRect)bounds;
- (CGRect)clearButtonRectForBounds:(CGRect)bounds;
- (CGRect)leftViewRectForBounds:(CGRect)bounds;
- (CGRect)rightViewRectForBounds:(CGRect)bounds;
- (void)drawTextInRect:(CGRect)rect;
- (void)drawPlaceholderInRect:(CGRect)rect;
@end
