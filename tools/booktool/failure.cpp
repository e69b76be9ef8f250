#include "tools/booktool/failure.h"

#include <cstdio>

namespace booktool {

void Report(const Failure& f) { std::fprintf(stderr, "%s\n", f.Text().c_str()); }

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace booktool
