/*
 * Runs Teacher's readers for a map, a task and a book, and turns a refusal into a Failure with a
 * place and a message. The results stay in the global state of the net, probl and vesk units, so
 * one of each is held at a time. LoadTask has to come before LoadBook, which takes the entry size
 * from the loaded task. ReleaseAll drops all three.
 */
#include "tools/booktool/teacher_files.h"

#include "book/vesk.h"
#include "net/net.h"
#include "pc/cp866.h"
#include "problem/ptn.h"
#include "problem/walk.h"
#include "text/read_fault.h"

namespace booktool {

namespace {

// The failure of a reader: where it stopped and why, and Teacher's message.
Failure FromFault(const std::string& path, size_t shownBefore) {
    Failure f{path, 1, 1, "refused"};
    const text::ReadFault& r = text::LastFault;
    if (r.Line > 0) {
        f.line = r.Line;
        f.field = r.Column > 0 ? r.Column : 1;
    }
    if (!r.What.empty()) f.message = r.What;
    if (Messages().size() > shownBefore) f.message += " (Teacher: \"" + Messages().back() + "\")";
    return f;
}

}  // namespace

bool LoadNet(const std::string& path, Failure& failure) {
    StartMachine();
    const size_t before = Messages().size();
    net::state.Locked = false;
    net::BUILDNET(path);
    // BUILDNET's outcome is read from the state: a null X means that no network was built.
    if (net::state.X) return true;
    failure = Failure{path, 1, 1, "Teacher's map reader refuses the file: not a map of 2 to 64 neurons"};
    if (Messages().size() > before) failure.message += " (Teacher: \"" + Messages().back() + "\")";
    return false;
}

bool LoadTask(const std::string& path, Failure& failure) {
    StartMachine();
    const size_t before = Messages().size();
    text::ClearFault();
    probl::TPtn* p = probl::TPtn::Load(path);
    if (!p) {
        failure = FromFault(path, before);
        return false;
    }
    // The former task is released only once the new one has loaded, so a refused file leaves it in
    // place.
    if (probl::state.Ptn) probl::state.Ptn->Done();
    probl::state.Ptn = p;
    return true;
}

bool LoadBook(const std::string& path, Failure& failure) {
    StartMachine();
    const size_t before = Messages().size();
    text::ClearFault();
    // Nothing to fall back on: a refused book leaves no book.
    vesk::DisposePbl();
    vesk::book.PblPath.clear();
    vesk::GetProblBook(path, probl::state.Ptn ? probl::state.Ptn->EntrySize : 0);
    if (vesk::book.FirstPage) return true;
    // No page and no message means the reader had no complaint, so the book is merely empty;
    // otherwise the recorded fault tells why.
    if (Messages().size() == before) {
        failure = Failure{path, 1, 1, "the book holds no page; expected at least one page (Teacher does not train "
                                      "on an empty book)"};
        return false;
    }
    failure = FromFault(path, before);
    return false;
}

void ReleaseAll() {
    vesk::Done();
    probl::Done();
    net::Done();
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
        // Decoded characters with a code below 32 become "?" too, so a line feed inside a label
        // cannot break the line it is written on.
        out.push_back(code >= 32 ? char(code) : '?');
    }
    return out;
}

std::string ToUtf8(const std::string& cp866) {
    return pc::cp866::ToUtf8(reinterpret_cast<const uint8_t*>(cp866.data()), cp866.size());
}

}  // namespace booktool
