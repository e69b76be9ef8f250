#include "training/teacher.h"

#include "book/edits.h"
#include "book/vesk.h"
#include "dialogs/dldir.h"
#include "dialogs/dledit.h"
#include "net/net.h"
#include "pc/machine.h"
#include "problem/ptn.h"
#include "problem/task.h"
#include "problem/train_log.h"
#include "problem/walk.h"
#include "problem/walk_screen.h"
#include "screen/tograph.h"
#include "training/bfgs.h"

namespace teacher {

namespace {

// The stage of the training on row 0.
class ScreenStages final : public bfgs::Stages {
public:
    void Stage(const char* text, uint8_t attr) override { tograph::TWriteString(text, 0, 39, attr); }
};

// Everything the program holds for the whole run, with its main module's
// state.
struct Program;

// The key dispatcher of the training.
class KeyCommands final : public bfgs::Commands {
public:
    explicit KeyCommands(probl::Desk& desk) : desk_(desk) {}
    void ChangeTask(probl::Interrupt& interrupt) override { probl::ChangeTask(desk_, interrupt); }

private:
    probl::Desk& desk_;
};

struct Program {
    explicit Program(const Options& o) : options(o) {}
    ~Program() { ReleaseBlocks(); }

    // Each unit gives back the blocks it keeps for the whole run (the book
    // and the help screen, the task and the saved status row, the network),
    // so that the heap report of a debug build at the end names only blocks
    // really lost.
    void ReleaseBlocks() {
        log.Close();
        vesk::Done(book);
        screen.Done();
        if (ptn) ptn->Done();
        ptn = nullptr;
        walk.ptn = nullptr;
        net::Done(net);
    }

    // Installs Finish as the termination handler and switches to graphics
    // mode.
    void Start() {
        SaveExitProc = pc::ExitProc;
        pc::ExitProc = [this] { Finish(); };
        tograph::TSetGraphMode(tograph::GraphMode);
    }
    // The termination handler: the previous handler back, text mode 3, exit
    // code 0 (the machine still reports a key script that ran out or an
    // internal fault by its own status).
    void Finish() {
        pc::ExitProc = SaveExitProc;
        tograph::TSetCRTMode(tograph::CrtMode);
        ReleaseBlocks();
        pc::Halt(0);
    }

    const Options& options;
    pc::ExitHandler SaveExitProc;  // the handler before Finish
    std::string path;              // the map chosen
    net::Net6 net;
    probl::TPtn* ptn = nullptr;
    vesk::Book book;
    probl::Walk walk{net, book};
    probl::WalkScreen screen{book};
    probl::ScreenKeyboard keys;
    probl::trainlog::Log log{pc::RunSeconds, "teacher"};
    probl::Desk desk{net, book, nullptr, walk.tally, log};
};

void Run(Program& p) {
    tograph::Init();
    dledit::Init();
    // The pick list, the network core and the training driver have nothing
    // to start; the problem material reserves the saved status row.
    p.screen.Init();
    vesk::Init(p.book);
    p.Start();

    p.path = dldir::FileName("Choose Map", "map");
    if (p.path.empty()) pc::Halt(0);
    if (const net::Error e = net::BUILDNET(p.net, p.path)) tograph::ErrMess(e.Message);
    if (!p.net.X) pc::Halt(0);
    probl::PatrnInit(p.ptn);
    if (!p.ptn) pc::Halt(0);
    probl::ProblInit(p.book, p.ptn);
    if (!p.book.CurrPage) pc::Halt(0);
    if (p.ptn->EntrySize > p.net.Size || p.ptn->EntrySize > p.book.EntrySize) {
        tograph::ErrMess(" Problem and Net Sizes are in conflict.");
        pc::Halt(0);
    }
    vesk::VeskInit(p.book);

    probl::Walk& walk = p.walk;
    walk.ptn = p.ptn;
    walk.keys = &p.keys;
    walk.threads = pc::Threads();
    walk.observers = {&p.screen, &p.log};
    p.desk.ptn = p.ptn;
    bfgs::Training training(walk);
    ScreenStages stages;
    KeyCommands commands(p.desk);
    training.stages = &stages;
    training.commands = &commands;

    // Closing the window, losing it or the end of a key script while the
    // net trains saves the map as Esc does.
    pc::SetCloseActsAsEsc(true);
    // A relative name is taken from where the machine started, whatever
    // directory the choosers went to.
    if (!p.options.TrainLog.empty()) p.log.Start(pc::FromStartDirectory(p.options.TrainLog));
    if (const net::Error e = bfgs::Teach(training)) tograph::ErrMess(e.Message);
    // Left on: the program ends now, and a close meanwhile is not to cut
    // that short (only one during a save may).
    if (training.ReachedZero) {
        // The best the training can give: saved as Esc saves it. When that
        // fails the training is over all the same.
        p.log.Event(p.net, "finish");
        if (!vesk::Quit(p.net)) p.desk.MapUnsaved = true;
    }
    if (p.desk.MapUnsaved) pc::HaltUnsaved("teacher: the map " + p.net.fNet.Name + " was not saved");
}

}  // namespace

void MainBody(const Options& options) {
    Program p(options);
    Run(p);
    // The program ends here, its objects still alive for the handlers.
    pc::Halt(0);
}

std::vector<pc::ProgramOption> ProgramOptions(Options& options) {
    return {{"--train-log", "FILE",
             "training log: append a header row, then a CSV row for every walk over the book and every "
             "command; its seconds are virtual headless (a microsecond a keyboard test), real in the window",
             &options.TrainLog}};
}

}  // namespace teacher
