#include "cli/cli.h"

int main(int argc, char** argv) { return vh::cli_main(argc, argv); }
