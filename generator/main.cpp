/*
 * Passes MainBody to pc::Run and returns its result as exit status.
 */
#include "generator/mapsmith.h"
#include "pc/machine.h"

int main(int argc, char** argv) { return pc::Run(argc, argv, "mapsmith", mapsmith::MainBody); }
