// GenerNet: the dialog of Mapsmith and the creation of one map.
#include <cmath>
#include <cstring>

#include "dialogs/dldir.h"
#include "dialogs/dledit.h"
#include "generator/answers.h"
#include "generator/gener_texts.h"
#include "generator/mapsmith.h"
#include "generator/net_additions.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "screen/tograph.h"

namespace mapsmith {

namespace {

using namespace tograph;

constexpr char Quote = '"';
constexpr char WindowFill = char(0xB1);  // medium shade inside the message windows

// The message area, saved under each message window.
constexpr uint8_t AreaYLo = 9, AreaXLo = 19, AreaYHi = 16, AreaXHi = 61;

// A message window in the message area; the screen under it is kept until
// Close.
class MessageWindow {
public:
    MessageWindow(uint16_t WinAttr, const std::string& Frame, const std::string& Shown, uint8_t FrameAttr) {
        TSaveWindow(AreaYLo, AreaXLo, AreaYHi, AreaXHi, saved_, true);
        char keep = screen.FilChar;
        screen.FilChar = WindowFill;
        TFrameWindow(AreaYLo, AreaXLo, AreaYHi, AreaXHi, WinAttr, Frame, "=" + Shown + "=", FrameAttr, 0x1F, 0);
        screen.FilChar = keep;
    }
    ~MessageWindow() { Close(); }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    void Close() {
        if (!open_) return;
        TRestoreWindow(AreaYLo, AreaXLo, AreaYHi, AreaXHi, saved_, true);
        saved_ = nullptr;
        open_ = false;
    }

private:
    void* saved_ = nullptr;
    bool open_ = true;
};

void WriteCentred(const std::string& T, uint8_t Row) {
    CentredText c = Centred(T);
    TWriteString(c.Text, Row, c.Col, 0x1F);
}

// Asks with Prompt until Text is accepted or the user gives up; the
// refused text stays in the field.
template <class T, class Read, class Accept>
bool AskUntil(const std::string& Prompt, std::string& Text, T& Value, Read read, Accept accept) {
    for (;;) {
        if (!dledit::Talk(Prompt, Text)) return false;
        if (read(Text, Value) && accept(Value)) return true;
    }
}

bool Confirmed(const std::string& Shown, const NetParams& P) {
    MessageWindow w(0x13, Frame_1_22, Shown, 0x31);
    TWriteString("Size =" + Whole(P.Size, 4), 10, 22, 0x1F);
    TWriteString("Time =" + Whole(P.Time, 3), 10, 42, 0x1F);
    TWriteString("Characteristic =" + Fixed(P.Char, 6, 3), 11, 22, 0x1F);
    TWriteString("Low =" + Fixed(P.Low, 6, 3), 12, 22, 0x1F);
    TWriteString("High =" + Fixed(P.High, 6, 3), 12, 42, 0x1F);
    return dledit::YesOrNo(" Is this correct ?", 14, 27, 0x1F, 'Y');
}

void ShowSuccess(const std::string& Shown) {
    MessageWindow w(0x17, Frame_1_11, Shown, 0x1F);
    WriteCentred("Neural net " + std::string(1, Quote) + Shown + Quote, 11);
    TWriteString(" is successfully created", 12, 28, 0x1F);
    TWriteString(" for driver VESK.DRV. ", 13, 29, 0x1F);
    TWriteString("Press any key.", 15, 32, 0x1F);
    TReadKeyWord();
}

void CannotCreate(const std::string& Shown) {
    ErrMess(std::string("Can't create file ") + Quote + Shown + Quote + ".");
}

}  // namespace

bool MayWrite(net::Net4& net, const std::string& MapPath, const std::string& Shown) {
    net::Assign(net.fNet, MapPath);
    pc::dos::File probe;
    // The file exists when it opens for reading and writing, as the save
    // will need it; a link is followed to its file.
    if (probe.OpenReadWrite(MapPath)) {
        probe.Close();
        MessageWindow w(0x14, Frame_1_22, Shown, 0x1F);
        WriteCentred(" File " + std::string(1, Quote) + Shown + Quote, 11);
        TWriteString(" already exists.", 12, 32, 0x1F);
        return dledit::YesOrNo(" Overwrite?", 13, 32, 0x1F, 'Y');
    }
    // Something that is there but cannot be written (a directory, a file
    // without write permission or on a read-only disk, a link to nowhere)
    // can't be created either, and is never created over: the trial
    // creation below would empty it, or make the link's target, and then
    // erase it.
    if (!probe.CreateNew(MapPath)) {
        CannotCreate(Shown);
        return false;
    }
    probe.Close();
    pc::dos::Erase(MapPath);
    return true;
}

bool AskParams(const std::string& Shown, NetParams& P) {
    bool ok = true, correct = false;
    dledit::StartTalk(" =" + Shown + "= ");
    do {
        std::string text = OfferedSize;
        ok = AskUntil("Size of the NET :      ", text, P.Size, ReadWhole, SizeAccepted);
        if (ok) {
            text = OfferedTime;
            ok = AskUntil("Response Time :        ", text, P.Time, ReadWhole, TimeAccepted);
        }
        if (ok) {
            text = OfferedChar;
            ok = AskUntil("Characteristics :      ", text, P.Char, ReadSingle, CharAccepted);
        }
        if (ok) {
            text = OfferedLow;
            ok = AskUntil("Low Synaps Bound :     ", text, P.Low, ReadSingle, LowAccepted);
        }
        if (ok) {
            text = OfferedHigh(P.Low, text);
            const float low = P.Low;
            ok = AskUntil("High Synaps Bound :    ", text, P.High, ReadSingle,
                          [low](float v) { return HighAccepted(low, v); });
        }
        if (ok) correct = Confirmed(Shown, P);
    } while (ok && !correct);
    dledit::EndTalk();
    return ok;
}

void GenerNet(net::Net4& net) {
    std::string Dir = dldir::DirName("Path to the Map", "map");
    if (Dir.empty()) return;
    if (Dir.back() != '/') Dir += '/';

    std::string MapName;
    // A title longer than the input box is wide is shortened like a path.
    // Paths are shown in the screen's code page; the typed name (code page
    // 866) names the file in UTF-8, as the file system has its names.
    dledit::StartTalk(" =" + ShortenPath(pc::cp866::NameToScreen(Dir), 35) + "= ");
    bool ok = dledit::Talk("Enter Map name           ", MapName);
    dledit::EndTalk();
    if (!ok) return;
    MapName = WithMapExtension(MapName);

    const std::string MapPath = Dir + pc::cp866::NameFromScreen(MapName);
    const std::string Shown = ShownPath(pc::cp866::NameToScreen(MapPath));
    // A name beginning with "." would be a hidden file that no chooser lists.
    if (MapName[0] == '.') {
        CannotCreate(Shown);
        return;
    }
    if (!MayWrite(net, MapPath, Shown)) return;

    NetParams P;
    if (!AskParams(Shown, P)) return;

    uint64_t written = 0;
    std::vector<net::Error> shown;
    const bool created = CreateMap(net, P, Shown, written, shown);
    for (const net::Error& e : shown) ErrMess(e.Message);
    // After a failed save there is nothing new to read back: the save has
    // said why.
    if (!created) return;
    net::Error e;
    const bool same = ReadBack(net, MapPath, P, written, e);
    if (e) ErrMess(e.Message);
    if (same) ShowSuccess(Shown);
}

}  // namespace mapsmith
