/*
 * Hands the training sequence and its options to pc::Run, whose result is the exit status.
 */
#include "pc/machine.h"
#include "training/teacher.h"

int main(int argc, char** argv) { return pc::Run(argc, argv, "teacher", teacher::MainBody, teacher::ProgramOptions()); }
