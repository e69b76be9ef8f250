// The start-up and the end of unit Vesk.
#include "book/vesk.h"

#include "pc/heap.h"

namespace vesk {

namespace {
constexpr size_t HelpScreenBytes = 25 * 80 * 2;  // the saved page: two bytes a cell
}  // namespace

void Init() { BuildHelpScreen(); }

void Done() {
    DisposePbl();
    if (book.HelpScreen) pc::heap::FreeMem(book.HelpScreen, HelpScreenBytes);
    book = Book{};
}

}  // namespace vesk
