// A stand-in for the emulator that prints what its app argument tells it, for the runner's tests.
// The argument is a list of steps separated by ":": o<hex> writes bytes to standard output,
// e<hex> to standard error, r<count>x<hex> writes the bytes count times to standard output,
// s<ms> sleeps, x<code> exits with that code, L sleeps for ever. Folders before the last "/" are
// skipped, so the steps can name an app folder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static std::string unhex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(char(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

static void write_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) _exit(99);
    done += size_t(n);
  }
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string script = argv[2];
  script = script.substr(script.rfind('/') + 1);  // an app path's folders are no steps
  size_t pos = 0;
  while (pos <= script.size()) {
    size_t end = script.find(':', pos);
    if (end == std::string::npos) end = script.size();
    std::string step = script.substr(pos, end - pos);
    pos = end + 1;
    if (step.empty()) continue;
    char op = step[0];
    std::string arg = step.substr(1);
    if (op == 'o') write_all(1, unhex(arg));
    if (op == 'e') write_all(2, unhex(arg));
    if (op == 'r') {
      size_t x = arg.find('x');
      std::string bytes = unhex(arg.substr(x + 1)), all;
      for (long n = std::stol(arg.substr(0, x)); n > 0; --n) all += bytes;
      write_all(1, all);
    }
    if (op == 's') usleep(useconds_t(std::stol(arg)) * 1000);
    if (op == 'x') return std::atoi(arg.c_str());
    if (op == 'L')
      for (;;) pause();
  }
  return 0;
}
