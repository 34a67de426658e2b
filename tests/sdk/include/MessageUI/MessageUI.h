/* Guest SDK: MessageUI's mail and message composers. */
#import <UIKit/UIKit.h>
#import <UIKit/UINavigationController.h>

enum { MFMailComposeResultCancelled = 0, MFMailComposeResultSaved, MFMailComposeResultSent, MFMailComposeResultFailed };
typedef NSInteger MFMailComposeResult;
enum { MessageComposeResultCancelled = 0, MessageComposeResultSent, MessageComposeResultFailed };
typedef NSInteger MessageComposeResult;

extern NSString *const MFMailComposeErrorDomain;
extern NSString *const MFMessageComposeViewControllerTextMessageAvailabilityDidChangeNotification;

@class MFMailComposeViewController, MFMessageComposeViewController;

@protocol MFMailComposeViewControllerDelegate <NSObject>
@optional
- (void)mailComposeController:(MFMailComposeViewController *)controller
          didFinishWithResult:(MFMailComposeResult)result
                        error:(NSError *)error;
@end
@protocol MFMessageComposeViewControllerDelegate <NSObject>
- (void)messageComposeViewController:(MFMessageComposeViewController *)controller
                 didFinishWithResult:(MessageComposeResult)result;
@end

@interface MFMailComposeViewController : UINavigationController
+ (BOOL)canSendMail;
- (id<MFMailComposeViewControllerDelegate>)mailComposeDelegate;
- (void)setMailComposeDelegate:(id<MFMailComposeViewControllerDelegate>)delegate;
- (void)setSubject:(NSString *)subject;
- (void)setToRecipients:(NSArray *)recipients;
- (void)setCcRecipients:(NSArray *)recipients;
- (void)setBccRecipients:(NSArray *)recipients;
- (void)setMessageBody:(NSString *)body isHTML:(BOOL)isHTML;
- (void)addAttachmentData:(NSData *)data mimeType:(NSString *)mimeType fileName:(NSString *)name;
@end

@interface MFMessageComposeViewController : UINavigationController
+ (BOOL)canSendText;
- (id<MFMessageComposeViewControllerDelegate>)messageComposeDelegate;
- (void)setMessageComposeDelegate:(id<MFMessageComposeViewControllerDelegate>)delegate;
- (NSArray *)recipients;
- (void)setRecipients:(NSArray *)recipients;
- (NSString *)body;
- (void)setBody:(NSString *)body;
@end
