/*
 * Hands the command line to booktool::Main and returns its status.
 */
#include "tools/booktool/commands.h"

int main(int argc, char** argv) { return booktool::Main(argc, argv); }
