// The window front end under Xvfb: the pixels the window shows (read back
// from the X server) equal the headless snapshot of the same screen, keys
// sent through the X server arrive as BIOS key words, and closing the
// window ends the program as it should; Teacher, closed, destroyed or cut
// off from its display while it trains, saves its map first. Skipped
// (status 77) without Xvfb or xdotool.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/e2e/run_probe.h"
#include "tests/pc/png_read.h"

// Xlib last: its macros (None, Bool, Status) would clash with the above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display* display = nullptr;

// Windows come and go while the tree is searched: errors about them are
// not failures of the test.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "");
    std::string d;
    while (std::getline(ss, d, ':')) {
        struct stat st;
        if (stat((d + "/" + tool).c_str(), &st) == 0 && (st.st_mode & S_IXUSR)) return true;
    }
    return false;
}

// Starts Xvfb on a free display; its pid, with the display name in name.
pid_t startXvfb(std::string& name) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x800x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string num;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    if (num.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    name = ":" + num;
    return pid;
}

Window findWindow(Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
        bool match = std::string(name) == title;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(display, w, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = findWindow(kids[i], title);
        if (kids) XFree(kids);
    }
    return found;
}

template <class F>
bool waitFor(F done, int ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Pixels of the window that differ from the snapshot scaled by scale.
long mismatches(Window w, const IndexedPng& ref, int scale) {
    XImage* img = XGetImage(display, w, 0, 0, ref.width * unsigned(scale), ref.height * unsigned(scale), AllPlanes,
                            ZPixmap);
    if (!img) return -1;
    long bad = 0;
    for (unsigned y = 0; y < ref.height * unsigned(scale); ++y)
        for (unsigned x = 0; x < ref.width * unsigned(scale); ++x) {
            unsigned long px = XGetPixel(img, int(x), int(y));
            uint32_t rgb = uint32_t(((px & img->red_mask) >> 16) << 16 | ((px & img->green_mask) >> 8) << 8 |
                                    (px & img->blue_mask));
            if (rgb != ref.rgb(x / unsigned(scale), y / unsigned(scale))) ++bad;
        }
    XDestroyImage(img);
    return bad;
}

void sendClose(Window w) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
    XFlush(display);
}

// Binds the keysym to a keycode that has none, for good: xdotool's own
// remapping for characters off the keyboard map races with the client.
bool bindKeysym(const char* name) {
    KeySym sym = XStringToKeysym(name);
    int lo = 0, hi = 0, per = 0;
    XDisplayKeycodes(display, &lo, &hi);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(lo), hi - lo + 1, &per);
    int free = -1;
    for (int k = hi; k >= lo && free < 0; --k) {
        bool empty = true;
        for (int i = 0; i < per; ++i) empty = empty && map[(k - lo) * per + i] == NoSymbol;
        if (empty) free = k;
    }
    XFree(map);
    if (sym == NoSymbol || free < 0) return false;
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(display, free, 2, syms, 1);
    XSync(display, False);
    return true;
}

int xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

class WindowFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/windowXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
    }
    Window start(int scale) {
        pid = StartProbe(dir, {"--video", "window", "--scale", std::to_string(scale)});
        Window w = 0;
        waitFor([&] { return (w = findWindow(DefaultRootWindow(display), "Probe")) != 0; });
        return w;
    }
    // Waits for the probe to end (at most 20 s, then it is killed and the
    // status is -1).
    ProbeRun finish() {
        bool ended = waitFor([&] { return waitpid(pid, &waitStatus, WNOHANG) == pid; }, 20000);
        if (!ended) kill(pid, SIGKILL);
        ProbeRun r = FinishProbe(dir, ended ? -1 : pid);
        if (ended && WIFEXITED(waitStatus)) r.status = WEXITSTATUS(waitStatus);
        pid = -1;
        return r;
    }
    int waitStatus = 0;
    std::string dir;
    pid_t pid = -1;
};

TEST_F(WindowFrontEnd, ShowsTheSnapshotsPixelsAndTakesKeys) {
    WriteText(dir + "/keys.txt", "snap text.png \"g\" snap graphics.png \"q\"");
    ProbeRun ref = RunProbe(dir, {"--keys", "keys.txt"});
    ASSERT_EQ(ref.status, 0) << ref.err;
    IndexedPng text = ReadIndexedPng(dir + "/text.png"), gfx = ReadIndexedPng(dir + "/graphics.png");
    ASSERT_TRUE(text.ok && gfx.ok);

    Window w = start(2);
    ASSERT_NE(w, 0u) << "no window named Probe appeared";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, w, &a));
    EXPECT_EQ(a.width, 1280);
    EXPECT_EQ(a.height, 700);
    long bad = -1;
    EXPECT_TRUE(waitFor([&] { return (bad = mismatches(w, text, 2)) == 0; })) << bad << " pixels differ (text)";

    std::string id = std::to_string(w);
    ASSERT_EQ(xdotool("windowfocus --sync " + id), 0);
    ASSERT_EQ(xdotool("key --delay 30 g"), 0);
    EXPECT_TRUE(waitFor([&] { return (bad = mismatches(w, gfx, 2)) == 0; })) << bad << " pixels differ (graphics)";

    ASSERT_EQ(xdotool("key --delay 30 Return F1 F10 ctrl+a ctrl+Left Home shift+a BackSpace ctrl+BackSpace "
                      "Escape Tab"),
              0);
    ASSERT_TRUE(bindKeysym("Cyrillic_zhe"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the probe takes the new keyboard map
    ASSERT_EQ(xdotool("key --delay 30 Cyrillic_zhe"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the tick thread runs meanwhile
    ASSERT_EQ(xdotool("key --delay 30 T e"), 0);
    ASSERT_TRUE(waitFor([&] { return Slurp(dir + "/stdout.txt").find("key 0x1265") != std::string::npos; }));
    sendClose(w);  // the probe's read gives Esc now, and it starts to save
    ASSERT_TRUE(waitFor([&] { return Slurp(dir + "/stdout.txt").find("saving\n") != std::string::npos; }));
    sendClose(w);  // a second close during the save calls it off, without the handlers
    ProbeRun r = finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Probe: ended by a second close during the save of probe.map: not saved, the file is as it was\n");
    std::vector<std::string> lines;
    std::stringstream ss(r.out);
    std::string l;
    while (std::getline(ss, l)) lines.push_back(l);
    std::vector<std::string> keys(lines.begin(), lines.begin() + std::min<size_t>(lines.size(), 12));
    EXPECT_EQ(keys, (std::vector<std::string>{"key 0x2267", "key 0x1C0D", "key 0x3B00", "key 0x4400", "key 0x1E01",
                                              "key 0x7300", "key 0x4700", "key 0x1E41", "key 0x0E08", "key 0x0E7F",
                                              "key 0x011B", "key 0x0F09"}))
        << r.out;
    ASSERT_GE(lines.size(), 17u) << r.out;
    EXPECT_EQ(lines[12].substr(lines[12].size() - 2), "A6") << "ж is A6h in code page 866";
    EXPECT_EQ(lines[13], "key 0x1454");
    EXPECT_TRUE(lines[14].rfind("ticks ", 0) == 0 && lines[14] != "ticks 0") << lines[14];
    EXPECT_EQ(lines[15], "key 0x1265");
    EXPECT_EQ(lines[16], "key 0x011B");
    ASSERT_GE(lines.size(), 18u) << r.out;
    EXPECT_EQ(lines[17], "saving");
    EXPECT_EQ(lines.size(), 18u) << "the save never ended";
}

// The names in dir that begin with "." (but for "." and "..").
std::vector<std::string> HiddenNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] == '.' && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// A second close during the save ends the run without the handlers, and
// its status says whether the file was saved. The probe's save waits 10 s:
// before its new file is renamed over the old one the close calls it off
// once the save's grace is over: status 1, the old file as it was; after
// the rename the file is saved: status 0 at once. Either way no new file
// is left beside it, and the probe never gets to the end of its save.
TEST_F(WindowFrontEnd, ASecondCloseDuringTheSaveTellsWhetherTheFileWasSaved) {
    struct Case {
        const char* keys;      // typed before the closes (e: a close acts as Esc; r: rename first)
        const char* lastRead;  // the probe's line for the last of them
        int status;
        const char* file;  // probe.map at the end
        const char* err;
    };
    const Case cases[] = {
        {"e", "key 0x1265", 1, "old\n",
         "Probe: ended by a second close during the save of probe.map: not saved, the file is as it was\n"},
        {"e r", "key 0x1372", 0, "saved by the probe\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        WriteText(dir + "/probe.map", "old\n");
        Window w = start(1);
        ASSERT_NE(w, 0u);
        ASSERT_EQ(xdotool("windowfocus --sync " + std::to_string(w)), 0);
        ASSERT_EQ(xdotool(std::string("key --delay 30 ") + c.keys), 0);
        ASSERT_TRUE(waitFor([&] { return Slurp(dir + "/stdout.txt").find(c.lastRead) != std::string::npos; }));
        sendClose(w);
        ASSERT_TRUE(waitFor([&] { return Slurp(dir + "/stdout.txt").find("saving\n") != std::string::npos; }));
        sendClose(w);
        ProbeRun r = finish();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(Slurp(dir + "/probe.map"), c.file);
        EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{}) << "a new file was left behind";
        EXPECT_EQ(r.out.find("saved"), std::string::npos) << "the save was to be cut off: " << r.out;
    }
}

TEST_F(WindowFrontEnd, CloseEndsThroughTheTerminationHandlers) {
    Window w = start(1);
    ASSERT_NE(w, 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, w, &a));
    EXPECT_EQ(a.width, 640);
    sendClose(w);
    ProbeRun r = finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "probe: handler ran\n");
}

// --- Teacher in the window ---------------------------------------------------

// Colours of the EGA palette as the window shows them.
constexpr uint32_t Brown = 0xAA5500, Cyan = 0x00AAAA, Yellow = 0xFFFF55;

// How many pixels of the cells (rows r0..r1-1, columns c0..c1-1) of a
// window at scale 1 have the colour.
long CellPixels(Window w, int r0, int c0, int r1, int c1, uint32_t colour) {
    XImage* img = XGetImage(display, w, c0 * 8, r0 * 14, unsigned(c1 - c0) * 8, unsigned(r1 - r0) * 14, AllPlanes,
                            ZPixmap);
    if (!img) return -1;
    long n = 0;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            unsigned long px = XGetPixel(img, x, y);
            uint32_t rgb = uint32_t(((px & img->red_mask) >> 16) << 16 | ((px & img->green_mask) >> 8) << 8 |
                                    (px & img->blue_mask));
            n += rgb == colour;
        }
    XDestroyImage(img);
    return n;
}

long Occurrences(const std::string& text, const std::string& what) {
    long n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Teacher on a copy of the example in a temporary directory, in a window at
// scale 1, with a screen log.
class TeacherWindow : public WindowFrontEnd {
protected:
    void SetUp() override {
        WindowFrontEnd::SetUp();
        for (const char* ext : {"map", "ptn", "pbl"}) {
            const std::string name = std::string("separable.") + ext;
            WriteText(dir + "/" + name, Slurp(std::string(EXAMPLES_DIR) + "/" + name));
        }
        original = Slurp(dir + "/separable.map");
    }
    std::string Log() const { return Slurp(dir + "/log.txt"); }
    Window startTeacher(const std::vector<std::string>& extra = {}, const std::vector<std::string>& env = {}) {
        std::vector<std::string> args{"--video", "window", "--scale", "1", "--screen-log", "log.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid = StartProgram(TEACHER_PATH, dir, args, env);
        Window w = 0;
        waitFor([&] { return (w = findWindow(DefaultRootWindow(display), "teacher")) != 0; });
        return w;
    }
    // Picks the three files and waits until the net trains.
    void startTraining(Window w) {
        ASSERT_NE(w, 0u) << "no window named teacher appeared";
        ASSERT_EQ(xdotool("windowfocus --sync " + std::to_string(w)), 0);
        ASSERT_EQ(xdotool("key --delay 100 Return Return Return"), 0);
        ASSERT_TRUE(waitFor([&] { return Occurrences(Log(), ": key Enter (") == 3; })) << Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    void key(const char* name) { ASSERT_EQ(xdotool(std::string("key ") + name), 0); }
    // The end of a run that saved the trained map.
    void expectSavedAndEnded(int status = 0) {
        ProbeRun r = finish();
        EXPECT_EQ(r.status, status) << "-1: it did not end";
        EXPECT_EQ(r.err, "");
        const std::string saved = Slurp(dir + "/separable.map");
        EXPECT_EQ(saved.size(), original.size());
        EXPECT_NE(saved, original) << "the map was not saved";
        EXPECT_NE(Log().find("F i n i s h !"), std::string::npos);
    }
    std::string original;
};

// Closes one behind the other while Teacher trains: the first saves the
// map as Esc does, one that comes during that save ends the run (the save
// writes and syncs a file, so the closes meet it). Whichever way it ends,
// the status tells the truth: 0 with the trained map saved, 1 with the old
// one as it was and a line naming it; no new file is left beside the map.
TEST_F(TeacherWindow, ClosesDuringTheSaveLeaveTheMapTheStatusSays) {
    Window w = startTeacher();
    startTraining(w);
    for (int i = 0; i < 100; ++i) {
        sendClose(w);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ProbeRun r = finish();
    const std::string map = Slurp(dir + "/separable.map");
    EXPECT_EQ(map.size(), original.size());
    if (r.status == 0) {
        EXPECT_NE(map, original) << "status 0, but the map was not saved";
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.status, 1) << "-1: it did not end";
        EXPECT_EQ(map, original) << "status 1, but the map was saved";
        EXPECT_EQ(r.err, "teacher: ended by a second close during the save of " + dir +
                             "/separable.map: not saved, the file is as it was\n");
    }
    EXPECT_EQ(HiddenNames(dir), std::vector<std::string>{}) << "a new file was left behind";
}

TEST_F(TeacherWindow, ACloseDuringTheHelpEndsItAndSaves) {
    Window w = startTeacher();
    startTraining(w);
    key("F1");
    // The help is shown in text mode: its blank first row is brown.
    ASSERT_TRUE(waitFor([&] { return CellPixels(w, 0, 0, 1, 80, Brown) == 80 * 8 * 14; }));
    sendClose(w);
    expectSavedAndEnded();
}

TEST_F(TeacherWindow, ACloseDuringTheBumpQuestionEndsItAndSaves) {
    Window w = startTeacher();
    startTraining(w);
    key("F6");
    // " Are you to Bump ?" in yellow from column 24 of row 24, where only
    // the question writes.
    ASSERT_TRUE(waitFor([&] { return CellPixels(w, 24, 24, 25, 29, Yellow) > 20; }));
    sendClose(w);
    expectSavedAndEnded();
    EXPECT_EQ(Occurrences(Log(), "Enter bump Level"), 0) << "a close is no yes";
}

TEST_F(TeacherWindow, ACloseDuringTheHolesPromptEndsItAndSaves) {
    Window w = startTeacher();
    startTraining(w);
    key("F7");
    // The prompt, black on cyan, from column 15 of row 6.
    ASSERT_TRUE(waitFor([&] { return CellPixels(w, 6, 15, 7, 40, Cyan) > 25 * 8 * 14 / 2; }));
    sendClose(w);
    expectSavedAndEnded();
}

TEST_F(TeacherWindow, ADestroyedWindowIsAClose) {
    Window w = startTeacher();
    startTraining(w);
    ASSERT_EQ(xdotool("windowclose " + std::to_string(w)), 0);
    expectSavedAndEnded();
}

TEST_F(TeacherWindow, ALostDisplayIsAClose) {
    // A display of its own, which goes away while the net trains.
    std::string name;
    pid_t xvfb = startXvfb(name);
    ASSERT_GT(xvfb, 0);
    Display* own = XOpenDisplay(name.c_str());
    ASSERT_NE(own, nullptr);
    Display* main = display;
    display = own;
    Window w = startTeacher({}, {"DISPLAY=" + name});
    ASSERT_NE(w, 0u);
    std::string id = std::to_string(w);
    ASSERT_EQ(std::system(("DISPLAY=" + name + " xdotool windowfocus --sync " + id +
                           " key --delay 100 Return Return Return >/dev/null 2>&1")
                              .c_str()),
              0);
    const bool training = waitFor([&] { return Occurrences(Log(), ": key Enter (") == 3; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XCloseDisplay(own);
    display = main;
    kill(xvfb, SIGKILL);
    waitpid(xvfb, nullptr, 0);
    ASSERT_TRUE(training) << Log();
    expectSavedAndEnded();
}

// In the window the training log counts real seconds, also while the
// program waits for a key, as it does while the cursors are moved (F3):
// headless, time stands still then, as no keyboard test is made.
TEST_F(TeacherWindow, TheTrainingLogCountsRealSeconds) {
    Window w = startTeacher({"--train-log", "train.csv"});
    startTraining(w);
    key("F3");
    ASSERT_TRUE(waitFor([&] { return Occurrences(Log(), ": key F3 (") == 1; })) << Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    key("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    key("Escape");
    expectSavedAndEnded();
    // The seconds of the row before "targets" and of "targets".
    const std::string log = Slurp(dir + "/train.csv");
    const size_t targets = log.find(",targets\n");
    ASSERT_NE(targets, std::string::npos) << log;
    const size_t row = log.rfind('\n', targets) + 1, before = log.rfind('\n', row - 2) + 1;
    const double waited = std::strtod(log.c_str() + row, nullptr) - std::strtod(log.c_str() + before, nullptr);
    EXPECT_GE(waited, 3.0) << log.substr(before, targets - before);
    EXPECT_LT(waited, 60.0) << log.substr(before, targets - before);
}

// The key script of the headless test of the same name (see
// tests/training/teacher_end_e2e_test.cpp), run in the window: the key comes
// right behind the first zero step of the example and is served.
TEST_F(TeacherWindow, AKeyRightBehindAZeroStepIsServed) {
    WriteText(dir + "/keys.txt", "Enter Enter Enter\nwait 43057\nF1\nwait 1000000\n");
    // The run lasts a fraction of a second, too short to be sure to find its
    // window by looking for it: the root window's map events tell that it
    // was shown.
    const ::Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    pid = StartProgram(TEACHER_PATH, dir,
                       {"--video", "window", "--scale", "1", "--screen-log", "log.txt", "--keys", "keys.txt"});
    ProbeRun r = finish();
    XSync(display, False);
    bool shown = false;
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        shown = shown || e.type == MapNotify;
    }
    XSelectInput(display, root, NoEventMask);
    EXPECT_TRUE(shown) << "no window was shown";
    EXPECT_EQ(r.status, 3) << "the script ran out in the help screen";
    EXPECT_EQ(r.err, "");
    const std::string log = Log();
    const size_t f1 = log.find(": key F1 (");
    ASSERT_NE(f1, std::string::npos);
    const size_t row0 = log.find('\n', f1) + 1;
    EXPECT_NE(
        log.substr(row0, log.find('\n', row0) - row0).find(" Gradient 1   \u2592\u2592\u2592\u2592\u2592    0:  12 "),
        std::string::npos)
        << "F1 is to come with the first presentation after the restart";
    EXPECT_NE(log.find("Press any Key to leave Helper", f1), std::string::npos) << "F1 was lost";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!onPath(tool)) {
            std::printf("SKIP: %s is not installed (Debian packages xvfb and xdotool)\n", tool);
            return 77;
        }
    std::string name;
    pid_t xvfb = startXvfb(name);
    if (xvfb < 0) {
        std::printf("Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", name.c_str(), 1);
    display = XOpenDisplay(name.c_str());
    XSetErrorHandler(ignoreXErrors);
    int rc = display ? RUN_ALL_TESTS() : 1;
    if (display) XCloseDisplay(display);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return rc;
}
