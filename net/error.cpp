/*
 * Turns an Error into one line for tools or into its bare message.
 */
#include "net/error.h"

namespace net {

std::string Error::Text() const {
    std::string s = Path;
    if (Line > 0) {
        s.append(":").append(std::to_string(Line));
        s.append(":").append(std::to_string(Column > 0 ? Column : 1));
    }
    if (!s.empty()) s.append(": ");
    s.append(What.empty() ? Message : What);
    return s;
}

std::string Error::Plain() const {
    const size_t first = Message.find_first_not_of(' ');
    // An empty or all-blank Message stops here, since substr throws when started at npos.
    if (first == std::string::npos) return {};
    return Message.substr(first, Message.find_last_not_of(' ') - first + 1);
}

}  // namespace net
