// Key input through the BIOS keyboard service.
#include "pc/keyboard.h"
#include "screen/tograph.h"

namespace tograph {

uint16_t TReadKeyWord() { return pc::keyboard().Read(); }

bool TKeyPressed() { return pc::keyboard().Test(); }

}  // namespace tograph
