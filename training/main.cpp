/*
 * Runs the training body through pc::Run; options outlives both arguments referring to it.
 */
#include "pc/machine.h"
#include "training/teacher.h"

int main(int argc, char** argv) {
    teacher::Options options;
    return pc::Run(
        argc, argv, "teacher", [&options] { teacher::MainBody(options); }, teacher::ProgramOptions(options));
}
