// The fixed run on Teacher's net of 6-byte reals.
#include "tests/net/same_bits.h"

int main(int argc, char** argv) { return samebits::Main<net::RealType>(argc, argv); }
