/* Guest SDK: UIPickerView and its data source and delegate protocols. */
#ifndef _VH_UIPICKERVIEW_H
#define _VH_UIPICKERVIEW_H
#include <UIKit/UIView.h>

/* Declares a picker of side-by-side components that pulls its content from two collaborators. The
   data source supplies the counts of components and rows; the delegate may supply widths, titles
   or views, and hears about selections. Both are held as plain id, so the compiler does not check
   that an assigned object adopts the matching protocol. The forward declaration lets the protocols
   name the class ahead of its interface. */
@class UIPickerView;

/* Both methods are required, since no @optional precedes them; an adopter that leaves one out gets
   a compiler warning. */
@protocol UIPickerViewDataSource <NSObject>
- (NSInteger)numberOfComponentsInPickerView:(UIPickerView *)pickerView;
- (NSInteger)pickerView:(UIPickerView *)pickerView numberOfRowsInComponent:(NSInteger)component;
@end

@protocol UIPickerViewDelegate <NSObject>
@optional
- (CGFloat)pickerView:(UIPickerView *)pickerView widthForComponent:(NSInteger)component;
- (NSString *)pickerView:(UIPickerView *)pickerView titleForRow:(NSInteger)row forComponent:(NSInteger)component;
- (UIView *)pickerView:(UIPickerView *)pickerView viewForRow:(NSInteger)row forComponent:(NSInteger)component
           reusingView:(UIView *)view;
- (void)pickerView:(UIPickerView *)pickerView didSelectRow:(NSInteger)row inComponent:(NSInteger)component;
@end

@interface UIPickerView : UIView
- (id)dataSource;
- (void)setDataSource:(id)dataSource;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (BOOL)showsSelectionIndicator;
- (void)setShowsSelectionIndicator:(BOOL)shows;
- (NSInteger)numberOfComponents;
- (NSInteger)numberOfRowsInComponent:(NSInteger)component;
- (void)reloadAllComponents;
- (void)reloadComponent:(NSInteger)component;
- (void)selectRow:(NSInteger)row inComponent:(NSInteger)component animated:(BOOL)animated;
- (NSInteger)selectedRowInComponent:(NSInteger)component;
- (CGSize)rowSizeForComponent:(NSInteger)component;
- (UIView *)viewForRow:(NSInteger)row forComponent:(NSInteger)component;
@end
#endif
