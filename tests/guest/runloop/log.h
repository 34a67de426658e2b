/* What the run-loop and dispatch guest programs share: a line of words noted as work runs, shown
   and emptied as one case line, and the reference clock. */
#include <stdio.h>
#include <string.h>
#import <Foundation/Foundation.h>

static char g_log[512];
static void note(const char *word) {
    if (g_log[0]) strcat(g_log, " ");
    strcat(g_log, word);
}
static void show(const char *label) {
    printf("%s: %s\n", label, g_log);
    g_log[0] = 0;
}

static NSTimeInterval now(void) { return [NSDate timeIntervalSinceReferenceDate]; }
