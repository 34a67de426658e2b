// GNU file streams over the sandbox and the bundle: missing files, the open modes that create,
// truncate or append, close twice, open on an open stream, ate with tellp, a read-only bundle,
// and paths that would leave the sandbox.
#include <fstream>
#include <iostream>
#include <stdio.h>
#include <string.h>
#include <string>

// Opens, writes and reopens two files under Documents and prints the stream state after the steps.
// The order matters: rw.txt and log.txt carry their content from one step to the next, up to the
// reads at the end. contents opens a path afresh, so it shows what has reached the file, and a
// writer has to be closed before it is called. bits turns a state into letters for printing.
#define ROOT "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/"
#define DOC ROOT "Documents/"

// fail() is also true when bad() is, so a bad stream prints as "bf". The buffer is static: use the
// result before the next call.
static const char *bits(const std::ios &s) {
    static char out[16];
    snprintf(out, sizeof out, "%s%s%s", s.bad() ? "b" : "", s.fail() ? "f" : "", s.eof() ? "e" : "");
    if (!out[0]) strcpy(out, "good");
    return out;
}

// Puts "/" after each line in place of the newline, so the whole file fits on one output line. A
// last line without a newline gets one too.
static std::string contents(const char *path) {
    std::ifstream in(path);
    if (!in.is_open()) return "(missing)";
    std::string all, line;
    while (std::getline(in, line)) { all += line; all += "/"; }
    return all;
}

int main() {
    // A work folder kept from an earlier run may hold the files: start without them.
    remove(DOC "rw.txt");
    remove(DOC "log.txt");
    std::ifstream missing(DOC "none.txt");
    int n = 5;
    printf("missing ifstream: %s, is_open %d", bits(missing), missing.is_open());
    // Clearing the state does not attach a file. The read finds end of file while skipping blanks,
    // before any number is parsed, so n keeps its 5.
    missing.clear();
    missing >> n;
    printf(", after clear a read: %s, value %d\n", bits(missing), n);

    // in|out opens an existing file only, so contents must report it missing.
    std::fstream rw(DOC "rw.txt", std::ios::in | std::ios::out);
    printf("in|out on a missing file: %s, created %s\n", bits(rw), contents(DOC "rw.txt").c_str());
    // Adding trunc makes the same mode create the file.
    std::fstream rwt(DOC "rw.txt", std::ios::in | std::ios::out | std::ios::trunc);
    rwt << "12 words";
    // Reading and writing share one position and one buffer. The seek switches from writing to
    // reading and starts again at the first character.
    rwt.seekg(0, std::ios::beg);
    int twelve = 0;
    std::string word;
    rwt >> twelve >> word;
    printf("in|out|trunc creates: %s, read back %d %s\n", bits(rwt), twelve, word.c_str());
    rwt.close();

    {
        // The inner scopes matter: the destructor flushes and closes the file before contents
        // reads it.
        std::ofstream out(DOC "log.txt");
        out << "first line\n";
    }
    {
        // Plain out implies truncation, so only "replaced/" remains.
        std::ofstream out(DOC "log.txt");
        out << "replaced\n";
    }
    printf("out truncates: %s\n", contents(DOC "log.txt").c_str());
    {
        std::ofstream out(DOC "log.txt", std::ios::app);
        out << "appended " << 3 << "\n";
    }
    printf("app appends: %s\n", contents(DOC "log.txt").c_str());

    std::ifstream twice(DOC "log.txt");
    twice.close();
    printf("close: %s", bits(twice));
    // Nothing is open any more, so this close fails and sets the fail bit.
    twice.close();
    printf(", close again: %s\n", bits(twice));

    std::ifstream opened(DOC "log.txt");
    // Opening a stream that is already open fails but leaves the first file attached, so after
    // clear the first line of log.txt, "replaced", can still be read.
    opened.open(DOC "rw.txt");
    printf("open on an open stream: %s, is_open %d", bits(opened), opened.is_open());
    opened.clear();
    std::string first;
    std::getline(opened, first);
    printf(", still the first file [%s]\n", first.c_str());
    std::ifstream later;
    later.open(DOC "rw.txt");
    printf("open after the default constructor: %s, is_open %d\n", bits(later), later.is_open());

    // ate starts at the end: "replaced" and "appended 3" with their newlines are 9 + 11 = 20
    // bytes. Since in|out does not truncate, the next write adds a third line.
    std::fstream ate(DOC "log.txt", std::ios::in | std::ios::out | std::ios::ate);
    printf("ate: tellp %d\n", (int)(std::streamoff)ate.tellp());
    ate << "end\n";
    ate.close();
    printf("after writing at the end: %s\n", contents(DOC "log.txt").c_str());

    std::ofstream bundle(ROOT "Cxx_stream_files.app/new.txt");
    printf("writing into the bundle: %s\n", bits(bundle));
    // The open failed, so the stream is not good and the insertion writes nothing.
    bundle << "x";
    printf("then a write: %s\n", bits(bundle));
    std::ifstream plist(ROOT "Cxx_stream_files.app/Info.plist");
    std::string head;
    std::getline(plist, head);
    // %.5s limits the output to the first five characters of the line.
    printf("reading the bundle: %s, first line starts with %.5s\n", bits(plist), head.c_str());
    // Documents lies five levels below the root, so five steps up reach /etc.
    std::ifstream outside(DOC "../../../../../etc/passwd");
    printf("a path outside the sandbox: %s\n", bits(outside));

    std::ifstream bytes(DOC "rw.txt");
    char c1 = bytes.get(), c2 = bytes.get();
    // Two reads of "12 words" leave the position at 2. One step back is 1, so the next get returns
    // '2' again.
    bytes.seekg(-1, std::ios::cur);
    printf("get, get, seekg -1 cur: %c%c then %c, tellg %d\n", c1, c2, bytes.get(), (int)(std::streamoff)bytes.tellg());
    // At the end there is no character to look at, so peek returns EOF, -1.
    bytes.seekg(0, std::ios::end);
    printf("peek at the end: %d %s\n", bytes.peek(), bits(bytes));
    return 0;
}
