#include "tools/booktool/teacher_files.h"

#include "book/book.h"
#include "net/net.h"
#include "net/net_private.h"
#include "pc/adapter.h"
#include "pc/cp866.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "problem/ptn.h"
#include "problem/read_fault.h"
#include "screen/tograph.h"

namespace booktool {

namespace {

constexpr uint16_t EnterKey = 0x1C0D;
constexpr int MessageRow = 9;  // the row of ErrMess's text

std::vector<std::string> messages;

// The text between the box's edges on the message row, blanks trimmed.
std::string ShownMessage() {
    const uint8_t* cells = pc::adapter().shownCells();
    if (!cells) return {};
    std::string row;
    for (int c = 0; c < pc::TextCols; ++c) row.push_back(char(cells[(MessageRow * pc::TextCols + c) * 2]));
    const size_t a = row.find('\xB3'), b = row.rfind('\xB3');
    if (a == std::string::npos || b <= a) return {};
    std::string s = row.substr(a + 1, b - a - 1);
    const size_t f = s.find_first_not_of(' '), l = s.find_last_not_of(' ');
    return f == std::string::npos ? std::string() : ToUtf8(s.substr(f, l - f + 1));
}

class AnswerEveryBox : public pc::KeySource {
public:
    bool test() override { return false; }
    uint16_t read() override {
        messages.push_back(ShownMessage());
        return EnterKey;
    }
    void waitAvailable() override {}
};

// The failure of a reader: where it stopped and why, and Teacher's message.
Failure FromFault(const std::string& path, size_t shownBefore) {
    Failure f{path, 1, 1, "refused"};
    const probl::ReadFault& r = probl::LastFault;
    if (r.Line > 0) {
        f.line = r.Line;
        f.field = r.Column > 0 ? r.Column : 1;
    }
    if (!r.What.empty()) f.message = r.What;
    if (messages.size() > shownBefore) f.message += " (Teacher: \"" + messages.back() + "\")";
    return f;
}

}  // namespace

void StartMachine() {
    static bool started = false;
    if (started) return;
    started = true;
    static AnswerEveryBox keys;
    pc::keyboard().setSource(&keys);
    pc::heap::SetBudget(pc::heap::Unlimited);
    tograph::Init();
}

const std::vector<std::string>& Messages() { return messages; }

bool LoadNet(const std::string& path, Failure& failure) {
    StartMachine();
    const size_t before = messages.size();
    net::Locked = false;
    net::BUILDNET(path);
    if (net::X) return true;
    failure = Failure{path, 1, 1, "Teacher's map reader refuses the file: not a map of 2 to 64 neurons"};
    if (messages.size() > before) failure.message += " (Teacher: \"" + messages.back() + "\")";
    return false;
}

bool LoadTask(const std::string& path, Failure& failure) {
    StartMachine();
    const size_t before = messages.size();
    probl::ClearFault();
    probl::TPtn* p = probl::TPtn::Load(path);
    if (!p) {
        failure = FromFault(path, before);
        return false;
    }
    if (probl::Ptn) probl::Ptn->Done();
    probl::Ptn = p;
    return true;
}

bool LoadBook(const std::string& path, Failure& failure) {
    StartMachine();
    const size_t before = messages.size();
    probl::ClearFault();
    // Nothing to fall back on: a refused book leaves no book.
    vesk::DisposePbl();
    vesk::PblPath.clear();
    vesk::GetProblBook(path);
    if (vesk::FirstPage) return true;
    if (messages.size() == before) {
        failure = Failure{path, 1, 1, "the book holds no page; expected at least one page (Teacher does not train "
                                      "on an empty book)"};
        return false;
    }
    failure = FromFault(path, before);
    return false;
}

void ReleaseAll() {
    vesk::DisposePbl();
    vesk::PblPath.clear();
    if (probl::Ptn) probl::Ptn->Done();
    probl::Ptn = nullptr;
    net::FreeNetwork();
}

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

}  // namespace booktool
