// AVAudioPlayer and AVAudioSession.
#import <Foundation/Foundation.h>

@class NSURL, NSData, NSError;
@class AVAudioPlayer;

@protocol AVAudioPlayerDelegate <NSObject>
@optional
- (void)audioPlayerDidFinishPlaying:(AVAudioPlayer *)player successfully:(BOOL)flag;
@end

@interface AVAudioPlayer : NSObject
- (id)initWithContentsOfURL:(NSURL *)url error:(NSError **)outError;
- (id)initWithData:(NSData *)data error:(NSError **)outError;
- (BOOL)prepareToPlay;
- (BOOL)play;
- (void)pause;
- (void)stop;
- (BOOL)isPlaying;
- (NSInteger)numberOfLoops;
- (void)setNumberOfLoops:(NSInteger)n;
- (float)volume;
- (void)setVolume:(float)v;
- (double)currentTime;
- (void)setCurrentTime:(double)t;
- (double)duration;
- (id)delegate;
- (void)setDelegate:(id)d;
- (NSURL *)url;
- (NSData *)data;
- (NSDictionary *)settings;
- (NSUInteger)numberOfChannels;
- (NSTimeInterval)deviceCurrentTime;
- (BOOL)playAtTime:(NSTimeInterval)time;
- (float)pan;
- (void)setPan:(float)pan;
- (BOOL)enableRate;
- (void)setEnableRate:(BOOL)enable;
- (float)rate;
- (void)setRate:(float)rate;
- (BOOL)isMeteringEnabled;
- (void)setMeteringEnabled:(BOOL)enabled;
- (void)updateMeters;
- (float)peakPowerForChannel:(NSUInteger)channel;
- (float)averagePowerForChannel:(NSUInteger)channel;
@end

extern NSString *const AVFormatIDKey;
extern NSString *const AVSampleRateKey;
extern NSString *const AVNumberOfChannelsKey;

extern NSString *const AVAudioSessionCategoryAmbient;
extern NSString *const AVAudioSessionCategorySoloAmbient;
extern NSString *const AVAudioSessionCategoryPlayback;
extern NSString *const AVAudioSessionCategoryRecord;
extern NSString *const AVAudioSessionCategoryPlayAndRecord;
extern NSString *const AVAudioSessionCategoryAudioProcessing;
extern NSString *const AVAudioSessionModeDefault;
extern NSString *const AVAudioSessionModeVoiceChat;
extern NSString *const AVAudioSessionModeGameChat;
extern NSString *const AVAudioSessionModeVideoRecording;
extern NSString *const AVAudioSessionModeMeasurement;

@interface AVAudioSession : NSObject
+ (AVAudioSession *)sharedInstance;
- (BOOL)setCategory:(NSString *)category error:(NSError **)outError;
- (NSString *)category;
- (BOOL)setMode:(NSString *)mode error:(NSError **)outError;
- (NSString *)mode;
- (BOOL)setActive:(BOOL)active error:(NSError **)outError;
- (BOOL)setActive:(BOOL)active withFlags:(NSInteger)flags error:(NSError **)outError;
- (id)delegate;
- (void)setDelegate:(id)d;
- (BOOL)setPreferredHardwareSampleRate:(double)rate error:(NSError **)outError;
- (double)preferredHardwareSampleRate;
- (double)currentHardwareSampleRate;
- (BOOL)setPreferredIOBufferDuration:(double)d error:(NSError **)outError;
- (double)preferredIOBufferDuration;
- (NSInteger)currentHardwareOutputNumberOfChannels;
- (NSInteger)currentHardwareInputNumberOfChannels;
- (BOOL)inputIsAvailable;
@end
