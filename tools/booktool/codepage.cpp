#include "tools/booktool/codepage.h"

#include <cstdint>
#include <vector>

#include "pc/cp866.h"

namespace booktool {

std::string ToCp866(const std::string& utf8) {
    std::vector<uint32_t> cps;
    std::string out;
    if (!pc::cp866::DecodeUtf8(utf8, cps)) {
        // Not UTF-8: plain ASCII kept, every other byte unknown.
        for (char c : utf8) out.push_back(uint8_t(c) < 128 ? c : '?');
        return out;
    }
    for (uint32_t cp : cps) {
        const int code = pc::cp866::FromUnicode(cp);
        out.push_back(code >= 32 ? char(code) : '?');
    }
    return out;
}

std::string ToUtf8(const std::string& cp866) {
    return pc::cp866::ToUtf8(reinterpret_cast<const uint8_t*>(cp866.data()), cp866.size());
}

std::string ShownName(const std::string& utf8) {
    constexpr size_t NameLength = 10;  // characters of a class name the pattern reader keeps
    return ToUtf8(ToCp866(utf8).substr(0, NameLength));
}

}  // namespace booktool
