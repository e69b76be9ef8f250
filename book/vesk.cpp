#include "book/vesk.h"

namespace vesk {

void Init() {
    PageOn = false;
    Cx[0] = 10;
    Cy[0] = 210;
    Cx[1] = 210;
    Cy[1] = 10;
    PageNum = 0;
    BumpLevel = 0.001;
    MaxNumbOfHoles = 0;
    BuildHelpScreen();
}

}  // namespace vesk
