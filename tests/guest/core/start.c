/* Process start: a module initialiser and the entry point see the same start block, output on
   both standard streams, and exit() ending the process with its status. */
#include <stdio.h>
#include <stdlib.h>
#include "out.h"

static int init_argc;
static const char *init_argv0;

__attribute__((constructor)) static void early(int argc, char **argv, char **envp, char **apple) {
    init_argc = argc;
    init_argv0 = argv[0];
    puts(starts(envp[0], "HOME=/var/mobile/Applications/") ? "initialiser envp ok" : "initialiser envp bad");
    puts(starts(apple[0], "executable_path=") ? "initialiser apple ok" : "initialiser apple bad");
}

static long mix(long a, long long b, int c) { return a + (long)(b >> 32) + c; }

int main(int argc, char **argv, char **envp, char **apple) {
    /* argv[0] is the bundle's path, a slash and the executable; the bundle is <executable>.app. */
    const char *exe = argv[0];
    const char *name = strrchr(exe, '/') + 1;
    size_t folder_end = (size_t)(name - exe) - 1, len = strlen(name);
    int tail_ok = folder_end > len + 4 && strncmp(exe + folder_end - len - 4, name, len) == 0 &&
                  strncmp(exe + folder_end - 4, ".app", 4) == 0 && exe[folder_end - len - 5] == '/';
    out_line("argc", argc);
    out_line("same argv", init_argc == argc && init_argv0 == argv[0]);
    out_line("argv tail", tail_ok);
    out_line("argv null", argv[1] == 0);
    out_line("home", starts(envp[0], "HOME=/var/mobile/Applications/"));
    out_line("tmpdir", starts(envp[1], "TMPDIR=") && strcmp(envp[1] + strlen(envp[1]) - 5, "/tmp/") == 0);
    out_line("user", strcmp(envp[2], "USER=mobile") == 0);
    out_line("path", strcmp(envp[3], "PATH=/usr/bin:/bin:/usr/sbin:/sbin") == 0);
    out_line("envp end", envp[4] == 0);
    out_line("apple", strcmp(apple[0] + strlen("executable_path="), exe) == 0 && apple[1] == 0);
    out_line("mix", mix(-5, 7LL << 32, 100));
    out_text(2, "to standard error\n");
    exit(7);
}
