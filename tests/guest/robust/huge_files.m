/* Every reader of a whole file handed a sparse file of 7 GiB (one ftruncate), in the sandbox and in
   the bundle (the build makes huge.nib and Huge.strings there): each answers as for an unreadable
   file, at once, and the host never reads it (the test bounds the process's peak memory). One line
   per reader. */
#import <AVFoundation/AVFoundation.h>
#import <CoreData/CoreData.h>
#import <Foundation/Foundation.h>
#import <MediaPlayer/MediaPlayer.h>
#import <UIKit/UIKit.h>
#include <AudioToolbox/AudioToolbox.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static NSString *huge_file(NSString *name) {
    NSString *path = [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:name];
    int fd = open([path fileSystemRepresentation], O_CREAT | O_RDWR | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, 7LL << 30) != 0) printf("cannot make %s\n", [name UTF8String]);
    close(fd);
    return path;
}

static const char *nil_or(id o) { return o ? "an object" : "nil"; }
static const char *error_of(NSError *e) { return e ? [[NSString stringWithFormat:@"%@ %d", [e domain], (int)[e code]] UTF8String] : "none"; }

int main(void) {
    @autoreleasepool {
        /* The preferences domain's file, before the defaults first read it. */
        NSString *prefs = [[NSHomeDirectory() stringByAppendingPathComponent:@"Library/Preferences"]
            stringByAppendingPathComponent:[[[NSBundle mainBundle] bundleIdentifier] stringByAppendingString:@".plist"]];
        int pfd = open([prefs fileSystemRepresentation], O_CREAT | O_RDWR | O_TRUNC, 0644);
        ftruncate(pfd, 7LL << 30);
        close(pfd);
        NSUserDefaults *d = [NSUserDefaults standardUserDefaults];
        printf("NSUserDefaults: objectForKey: %s, %d keys\n", nil_or([d objectForKey:@"score"]),
               (int)[[d dictionaryRepresentation] count]);

        NSString *path = huge_file(@"huge.bin");
        NSURL *url = [NSURL fileURLWithPath:path];
        NSError *e = nil;
        printf("NSData dataWithContentsOfFile: %s\n", nil_or([NSData dataWithContentsOfFile:path]));
        e = nil;
        printf("NSData mapped: %s, error %s\n",
               nil_or([NSData dataWithContentsOfFile:path options:1 /* mapped if safe */ error:&e]), error_of(e));
        printf("NSData dataWithContentsOfURL: %s\n", nil_or([NSData dataWithContentsOfURL:url]));
        e = nil;
        printf("NSString stringWithContentsOfFile: %s, error %s\n",
               nil_or([NSString stringWithContentsOfFile:path encoding:NSUTF8StringEncoding error:&e]), error_of(e));
        printf("NSDictionary dictionaryWithContentsOfFile: %s\n", nil_or([NSDictionary dictionaryWithContentsOfFile:path]));
        printf("NSArray arrayWithContentsOfFile: %s\n", nil_or([NSArray arrayWithContentsOfFile:path]));
        printf("NSKeyedUnarchiver unarchiveObjectWithFile: %s\n", nil_or([NSKeyedUnarchiver unarchiveObjectWithFile:path]));
        printf("UIImage imageWithContentsOfFile: %s\n", nil_or([UIImage imageWithContentsOfFile:path]));
        e = nil;
        AVAudioPlayer *player = [[AVAudioPlayer alloc] initWithContentsOfURL:url error:&e];
        printf("AVAudioPlayer initWithContentsOfURL: %s, error %s\n", nil_or(player), error_of(e));
        AudioFileID file = 0;
        printf("AudioFileOpenURL: status %d\n", (int)AudioFileOpenURL((CFURLRef)url, kAudioFileReadPermission, 0, &file));
        ExtAudioFileRef ext = 0;
        printf("ExtAudioFileOpenURL: status %d\n", (int)ExtAudioFileOpenURL((CFURLRef)url, &ext));
        SystemSoundID sound = 0;
        printf("AudioServicesCreateSystemSoundID: status %d, id %u\n",
               (int)AudioServicesCreateSystemSoundID((CFURLRef)url, &sound), (unsigned)sound);

        NSManagedObjectModel *model = [[[NSManagedObjectModel alloc] init] autorelease];
        NSPersistentStoreCoordinator *psc =
            [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model] autorelease];
        e = nil;
        id store = [psc addPersistentStoreWithType:NSBinaryStoreType configuration:nil URL:url options:nil error:&e];
        printf("Core Data binary store: %s, error %s\n", nil_or(store), error_of(e));

        MPMoviePlayerController *movie = [[MPMoviePlayerController alloc] initWithContentURL:url];
        [movie prepareToPlay];
        printf("MPMoviePlayerController prepareToPlay: load state %d\n", (int)[movie loadState]);
        [movie release];

        printf("UINib nibWithNibName: %s\n", nil_or([UINib nibWithNibName:@"huge" bundle:nil]));
        printf("NSBundle localizedStringForKey: %s\n",
               [[[NSBundle mainBundle] localizedStringForKey:@"key" value:@"fallback" table:@"Huge"] UTF8String]);

        unlink([path fileSystemRepresentation]);
        unlink([prefs fileSystemRepresentation]);
    }
    return 0;
}
