/* A string the XML form cannot carry, archived as XML, ends the run. */
#import "archive.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    NSKeyedArchiver *a = [[NSKeyedArchiver alloc] initForWritingWithMutableData:[NSMutableData data]];
    [a setOutputFormat:NSPropertyListXMLFormat_v1_0];
    [a encodeObject:@"bell \x07" forKey:@"text"];
    [a finishEncoding];
    printf("after\n");
    return 0;
}
