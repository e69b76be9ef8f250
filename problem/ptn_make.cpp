// The default task: n fields of one entry each, n asked in the input box.
#include "dialogs/dledit.h"
#include "pc/heap.h"
#include "pc/numtext.h"
#include "problem/ptn.h"
#include "screen/tograph.h"

namespace probl {

namespace {
constexpr size_t LineReserve = 14;  // free bytes needed before each line
}  // namespace

TPtn* TPtn::Make() {
    Error err;
    TPtn* p = New(err);
    if (!p) {
        tograph::ErrMess(err.Message);
        return nullptr;
    }
    p->RedName = "Red";
    p->BlueName = "Blue";

    dledit::StartTalk("");
    int16_t n = 0;
    for (;;) {
        std::string answer = "64";
        if (!dledit::Talk("Number of Input neurons", answer)) {
            dledit::EndTalk();
            p->Done();
            return nullptr;
        }
        if (text::StrToInt(answer, n) && n >= 1 && n <= MaxEntries) break;
    }
    p->NPtrns = n;
    dledit::EndTalk();

    for (int i = 1; i <= n; ++i) {
        if (!p->AddLine(" 1 " + pc::StrInt(i, 2), LineReserve, err)) {
            p->Done();
            tograph::ErrMess(err.Message);
            return nullptr;
        }
    }
    return p;
}

}  // namespace probl
