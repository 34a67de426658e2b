/*
 * Hands the command line to launcher_program, whose result becomes the exit status.
 */
#include "launcher/ui.h"

int main(int argc, char** argv) { return vh::launcher_program(argc, argv); }
