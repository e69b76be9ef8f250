// The start-up and the end of unit Vesk.
#include "book/vesk.h"

namespace vesk {

void Init(Book& book) { BuildHelpScreen(book); }

}  // namespace vesk
