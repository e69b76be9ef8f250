// FileName and DirName: the full-screen chooser with its no-file dialog.
#include "dialogs/dldir.h"
#include "dialogs/dledit.h"
#include "pc/dos.h"
#include "pc/keys.h"
#include "pc/program.h"
#include "screen/tograph.h"

namespace dldir {

namespace {

// Where the no-file dialog's box stands.
constexpr uint8_t BoxTop = 9, BoxLeft = 28, BoxBottom = 14, BoxRight = 53;

// " Try again ? " in the box: true for yes.
bool AskTryAgain(uint8_t pg) {
    using namespace tograph;
    TPgFrameWindow(pg, BoxTop, BoxLeft, BoxBottom, BoxRight, 0x44, Frame_1_11, " No file selected. ", 0x4F, 0x4E, 0);
    return dledit::YesOrNo(" Try again ? ", 11, 30, 0x4E, 'y');
}

// The drive letter in the box, asked until the drive can be selected (the
// one drive, selected as it is, keeps its current directory); false for
// Esc.
bool AskDrive(uint8_t pg) {
    using namespace tograph;
    std::string drive = "C:";
    TPgFrameWindow(pg, BoxTop, BoxLeft, BoxBottom, BoxRight, 0x11, Frame_1_11, " Enter drive letter. ", 0x1F, 0x1E, 0);
    for (;;) {
        TWriteString(drive.substr(0, 1), 11, 39, 0x1E);
        uint16_t w;
        do w = TReadKeyWord();
        while ((w & 0xFF) == 0);
        const uint8_t key = uint8_t(w & 0xFF);
        if (key == pc::keys::EscChar) return false;
        if (key != pc::keys::EnterChar) drive = std::string(1, char(key)) + ":";
        if (pc::dos::ChDir(drive) == 0) return true;
        ErrMess("Incorrect Drive.");
    }
}

// The no-file dialog: "Try again ?", then the drive letter. True to show
// the chooser again (on the drive now current), false to give up.
bool NoFileDialog() {
    using namespace tograph;
    const uint8_t pg = uint8_t(screen.CurrPg);
    TPgClearWindow(pg, 0, 0, 25, 80, 0x67, char(0xB0));
    void* box = nullptr;
    TSaveWindow(BoxTop, BoxLeft, BoxBottom, BoxRight, box, true);
    if (!box) ErrMess("Out of memory.");
    const bool again = AskTryAgain(pg) && AskDrive(pg);
    TRestoreWindow(BoxTop, BoxLeft, BoxBottom, BoxRight, box, true);
    return again;
}

// The chooser's background, blinking off (attribute bit 7 is a bright
// background), and the prompt on the top row.
void DrawChooserScreen(uint8_t pg, const std::string& prompt) {
    using namespace tograph;
    TPgClearWindow(pg, 0, 0, 25, 80, 0x42, char(0xB2));
    TBlinkOnOff(false);
    TWriteString(" " + prompt + " ", 0, uint8_t((80 - int(prompt.size())) / 2 - 1), 0x8F);
}

void EraseCaption(uint8_t pg) { tograph::TPgClearWindow(pg, 0, 0, 1, 80, 0x42, char(0xB2)); }

}  // namespace

std::string FileName(const std::string& Prompt, const std::string& Ext) {
    using namespace tograph;
    std::string result;
    std::string ext = Ext;
    void* saved = nullptr;
    TSaveWindow(0, 0, 25, 80, saved, true);
    while (result.empty()) {
        const uint8_t pg = uint8_t(screen.CurrPg);
        DrawChooserScreen(pg, Prompt);
        const uint16_t code = GetFileName("*." + ext, 0x3F, 2, 2, 25, 5, ChooserColors, result);
        EraseCaption(pg);
        if (code == CodeNoMemory) {
            ErrMess("   Out of memory!   ");
            TRestoreWindow(0, 0, 25, 80, saved, true);
            pc::Halt(0);
        }
        // A chosen name ends the loop; the list ended any other way but Esc
        // is shown again.
        if (code == CodeChosen && dlpick::input.PickCmdNum != dlpick::PKSExit) continue;
        result = "";
        if (!NoFileDialog()) break;
        ext.assign(1, '*');  // from now on every file is listed
    }
    TRestoreWindow(0, 0, 25, 80, saved, true);
    return result;
}

std::string DirName(const std::string& Prompt, const std::string& Ext) {
    std::string here;
    bool known = pc::dos::GetDir(here) == 0;
    options.ChDirMode = true;
    std::string r = FileName(Prompt, Ext);
    options.ChDirMode = false;
    if (!r.empty() && pc::dos::GetDir(r) != 0) r = "";
    if (known) pc::dos::ChDir(here);
    return r;
}

}  // namespace dldir
