// The text view and its delegate.
#pragma once

// Declares a scrolling, multi-line text editor and its delegate. Edits go from a should-change
// question to a did-change report, bracketed by the begin and end calls. The keyboard types come
// from UITextField.h and the base class from UIScrollView.h, both needed first because nothing is
// included here.
@class UITextView;
// Extends the scrolling protocol because the view is itself a scroll view with a single delegate
// slot.
@protocol UITextViewDelegate <NSObject, UIScrollViewDelegate>
@optional
- (BOOL)textViewShouldBeginEditing:(UITextView *)textView;
- (void)textViewDidBeginEditing:(UITextView *)textView;
- (BOOL)textViewShouldEndEditing:(UITextView *)textView;
- (void)textViewDidEndEditing:(UITextView *)textView;
- (BOOL)textView:(UITextView *)textView shouldChangeTextInRange:(NSRange)range replacementText:(NSString *)text;
- (void)textViewDidChange:(UITextView *)textView;
@end

@interface UITextView : UIScrollView
@property(nonatomic, copy) NSString *text;
@property(nonatomic, retain) UIFont *font;
@property(nonatomic, retain) UIColor *textColor;
@property(nonatomic) UITextAlignment textAlignment;
// Redeclares the inherited id accessor with a narrower type; it is still unretained.
@property(nonatomic, assign) id<UITextViewDelegate> delegate;
@property(nonatomic, getter=isEditable) BOOL editable;
// Counted in UTF-16 units, as NSString does. Length 0 is a caret: {3, 0} sits after the third
// unit.
@property(nonatomic) NSRange selectedRange;
@property(nonatomic, readonly, getter=isEditing) BOOL editing;
@property(nonatomic) UIKeyboardType keyboardType;
@property(nonatomic) UIReturnKeyType returnKeyType;
@property(nonatomic, getter=isSecureTextEntry) BOOL secureTextEntry;
- (void)scrollRangeToVisible:(NSRange)range;
- (BOOL)hasText;
- (void)insertText:(NSString *)text;
- (void)deleteBackward;
- (NSUInteger)dataDetectorTypes;
- (void)setDataDetectorTypes:(NSUInteger)types;
- (UITextSpellCheckingType)spellCheckingType;
- (void)setSpellCheckingType:(UITextSpellCheckingType)type;
@end
