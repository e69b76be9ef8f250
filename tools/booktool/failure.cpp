#include "tools/booktool/failure.h"

#include <cstdio>

namespace booktool {

void Report(const Failure& f) { std::fprintf(stderr, "%s\n", f.Text().c_str()); }

}  // namespace booktool
