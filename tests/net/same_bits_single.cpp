// The fixed run on Mapsmith's net of singles.
#include "tests/net/same_bits.h"

int main(int argc, char** argv) { return samebits::Main<net::Single>(argc, argv); }
