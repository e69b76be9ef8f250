/*
 * Runs the emulated PC with nobody at the keyboard. StartMachine installs a key source whose Read
 * first copies the text of the box on the screen into the message list and then returns Enter, so
 * a message is captured before its answer can remove it.
 */
#include "tools/answered_pc/answered_pc.h"

#include "pc/adapter.h"
#include "pc/cp866.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "screen/tograph.h"

namespace answeredpc {

namespace {

constexpr int MessageRow = 9;  // the row of ErrMess's text

std::vector<std::string> messages;

// The text between the box's edges on the message row, blanks trimmed.
std::string ShownMessage() {
    const uint8_t* cells = pc::adapter().ShownCells();
    if (!cells) return {};
    std::string row;
    // A cell is two bytes with the character first: with 80 columns, column 5 of row 9 is at (9 *
    // 80 + 5) * 2 = 1450.
    for (int c = 0; c < pc::TextCols; ++c) row.push_back(char(cells[(MessageRow * pc::TextCols + c) * 2]));
    const size_t a = row.find('\xB3'), b = row.rfind('\xB3');
    // A single edge character gives b equal to a, which counts as no box.
    if (a == std::string::npos || b <= a) return {};
    std::string s = row.substr(a + 1, b - a - 1);
    const size_t f = s.find_first_not_of(' '), l = s.find_last_not_of(' ');
    if (f == std::string::npos) return {};
    s = s.substr(f, l - f + 1);
    return pc::cp866::ToUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

class AnswerEveryBox : public pc::KeySource {
public:
    bool Test() override { return false; }
    uint16_t Read() override {
        messages.push_back(ShownMessage());
        return pc::keys::Enter;
    }
    void WaitAvailable() override {}
};

}  // namespace

void StartMachine() {
    static bool started = false;
    if (started) return;
    started = true;
    // Static because the keyboard keeps being served through this pointer after the function
    // returns.
    static AnswerEveryBox keys;
    pc::keyboard().SetSource(&keys);
    pc::heap::SetBudget(pc::heap::Unlimited);
    tograph::Init();
}

const std::vector<std::string>& Messages() { return messages; }

}  // namespace answeredpc
