// libFuzzer target: any bytes as a pattern file. The reader must refuse (with
// a message and the place of the refusal) or build a description whose
// totals, offsets and hole list agree, and give every heap block back with
// its size when it is destroyed.
#include <algorithm>

#include "pc/heap.h"
#include "problem/ptn.h"
#include "tests/fuzz/fuzz_files.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteFile("in.ptn", data, size);
    const size_t used = pc::heap::Used(), mismatches = pc::heap::Mismatches();
    net::Error err;
    probl::TPtn* p = probl::TPtn::Load(path, err);
    // Refused with the message and its place in the file, or built.
    Check(!p == bool(err));
    if (!p) Check(err.Line >= 1 && err.Column >= 1 && err.Path == path);
    if (p) {
        Check(p->RedName.size() <= 10 && p->BlueName.size() <= 10);
        Check(p->EntrySize >= 0 && p->EntrySize <= probl::MaxEntries);
        Check(p->HardNeurons >= 0 && p->HardNeurons <= p->EntrySize);
        int sum = 0, lines = 0, longest = 6;
        for (const probl::TPattrn* l = p->FirstPattrn; l; l = l->Next) {
            Check(l->NVal >= 0 && l->NValBeg == sum);
            Check(l->Label().size() <= 80);
            sum += l->NVal;
            ++lines;
            longest = std::max<int>(longest, int(l->Label().size()));
            if (!l->Next) Check(l == p->LastPattrn);
        }
        Check(sum == p->EntrySize);
        Check(lines == p->NPtrns);
        Check(longest == p->NeuFieldLeng);
        for (int k = 0; k < p->HardNeurons; ++k) {
            Check(p->HoleList[k] >= 1 && p->HoleList[k] <= p->EntrySize);
            if (k) Check(p->HoleList[k] > p->HoleList[k - 1]);
        }
        for (int k = p->HardNeurons; k < probl::MaxEntries; ++k) Check(p->HoleList[k] == 0);
        p->Done();
    }
    Check(pc::heap::Used() == used);
    Check(pc::heap::Mismatches() == mismatches);
    return 0;
}
