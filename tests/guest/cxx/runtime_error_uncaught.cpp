// An app's own subclass of std::runtime_error, uncaught: its type without a message, since its
// what() is not the library's shared one.
#include <stdexcept>
#include <stdio.h>

struct AppError : std::runtime_error {
    AppError() : std::runtime_error("boom") {}
};

int main() {
    printf("throwing\n");
    fflush(stdout);
    throw AppError();
}
