// Failures as values: BUILDNET, SAVENET and NewMap give back the message the
// programs show (exactly, blanks included), what failed, the file and the
// system's error number, for both reals; the net is left as the programs
// left it (Locked, the loaded network kept or gone), no file is changed and
// nothing is drawn.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/net.h"
#include "pc/heap.h"
#include "tests/net/net_fixture.h"

namespace {

using namespace nettest;

enum class Routine { BuildNet, SaveNet, NewMap };

struct Case {
    const char* what;
    Routine routine;
    // Prepares the directory and gives the path the routine is given.
    std::function<std::string(const TempDir&)> place = {};
    bool loaded = true;                   // a good map of Size 2 is loaded first
    bool locked = false;                  // Locked is set before the call
    size_t budget = pc::heap::Unlimited;  // heap bytes beyond those in use, during the call
    bool unprivileged = false;            // called by a user without root's rights (root writes everywhere)
    // The error.
    const char* message = "";
    std::string why = {};
    int errnum = 0;
    // The net afterwards.
    bool lockedAfter = false;
    bool keepsNetwork = true;  // X as before the call; else no network is left
};

// What a call gave and left.
struct Outcome {
    net::Error e;
    bool locked = false;
    const void* x = nullptr;
    bool block = false;  // NewMap gave a block
    std::string drawn;
};

template <class R>
Outcome Call(net::Net<R>& net, Routine routine, const std::string& path) {
    const testsupport::ScreenWatch screen;
    Outcome o;
    switch (routine) {
    case Routine::BuildNet: o.e = net::BUILDNET(net, path); break;
    case Routine::SaveNet:
        net::Assign(net.fNet, path);
        o.e = net::SAVENET(net, net.fNet);
        break;
    case Routine::NewMap: {
        R* m = nullptr;
        o.e = net::NewMap(net, m);
        o.block = m != nullptr;
        net::DisposeMap(net, m);
        break;
    }
    }
    o.locked = net.Locked;
    o.x = net.X;
    o.drawn = screen.Drawn();
    return o;
}

// The outcome's fields as one text and back, for a child process.
std::string Pack(const Outcome& o) {
    std::string s;
    for (const std::string* f : {&o.e.Message, &o.e.What, &o.e.Path, &o.drawn}) s.append(*f).push_back('\0');
    s.append(std::to_string(o.e.Errno)).push_back('\0');
    s.append(o.locked ? "1" : "0").append(o.x ? "1" : "0").append(o.block ? "1" : "0");
    return s;
}

Outcome Unpack(const std::string& s, const void* x) {
    Outcome o;
    std::vector<std::string> f;
    size_t at = 0;
    for (size_t z; (z = s.find('\0', at)) != std::string::npos; at = z + 1) f.push_back(s.substr(at, z - at));
    if (f.size() != 5 || s.size() - at != 3) {
        o.e.Message = "no outcome from the unprivileged call";
        return o;
    }
    o.e.Message = f[0];
    o.e.What = f[1];
    o.e.Path = f[2];
    o.drawn = f[3];
    o.e.Errno = std::stoi(f[4]);
    o.locked = s[at] == '1';
    o.x = s[at + 1] == '1' ? x : nullptr;  // the child's X is the parent's
    o.block = s[at + 2] == '1';
    return o;
}

// The call made by the user nobody in a child process when the tests run as
// root; the child's net is a copy of the parent's.
template <class R>
Outcome CallUnprivileged(net::Net<R>& net, Routine routine, const std::string& path) {
    if (geteuid() != 0) return Call(net, routine, path);
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const std::string s = Pack(Call(net, routine, path));
        _exit(write(fds[1], s.data(), s.size()) == ssize_t(s.size()) ? 0 : 3);
    }
    close(fds[1]);
    std::string s;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) s.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged call failed: " << status;
    return Unpack(s, net.X);
}

// A map file BUILDNET refuses with " Incorrect map. " (none: no file), and
// why; Locked afterwards.
Case Refused(const char* what, std::optional<Bytes> file, std::string why, bool keepsNetwork) {
    Case c{.what = what, .routine = Routine::BuildNet};
    c.place = [file](const TempDir& d) {
        if (file) WriteBytes(d / "bad.map", *file);
        return d / "bad.map";
    };
    c.message = " Incorrect map. ";
    c.why = std::move(why);
    c.lockedAfter = true;
    c.keepsNetwork = keepsNetwork;
    return c;
}

// A save refused with message and why, the net as it was.
Case SaveRefused(const char* what, std::function<std::string(const TempDir&)> place, const char* message,
                 std::string why, int errnum = 0) {
    return {.what = what,
            .routine = Routine::SaveNet,
            .place = std::move(place),
            .message = message,
            .why = std::move(why),
            .errnum = errnum};
}

std::function<std::string(const TempDir&)> InDir(std::string name) {
    return [name](const TempDir& d) { return d / name; };
}

std::string ReadOnlyDirectory(const TempDir& d) {
    std::filesystem::create_directory(d / "ro");
    chmod((d / "ro").c_str(), 0555);
    return d / "ro/x.map";
}

std::string ReadOnlyFile(const TempDir& d) {
    WriteBytes(d / "ro.map", {1, 2, 3});
    chmod((d / "ro.map").c_str(), 0444);
    return d / "ro.map";
}

std::string LinksInALoop(const TempDir& d) {
    EXPECT_EQ(symlink("b.map", (d / "a.map").c_str()), 0);
    EXPECT_EQ(symlink("a.map", (d / "b.map").c_str()), 0);
    return d / "a.map";
}

std::vector<Case> Cases() {
    const std::string cannotCreate = "cannot create a file beside it: ";
    // --- BUILDNET
    std::vector<Case> c = {
        Refused("missing file", std::nullopt, "the file cannot be opened for reading", true),
        Refused("a directory", std::nullopt, "the file cannot be opened for reading", true),
        Refused("short file", Bytes{0, 0, 0}, "the file is shorter than a map's first word", true),
        Refused("header: Size 65", SingleHeader(65, 1, 1, 1).b, "the header's Size is 65; expected 2 to 64", false),
        Refused("header: Time 0", SixHeader(2, 0, 1, 1).b, "the header's Time is 0; expected 1 to 10", false),
        Refused("header: Step 0", SingleHeader(2, 1, 1, 0).b, "the header's Step is not above 0", false),
        Refused("weights short", SingleHeader(2, 1, 1, 1).Single(0.5f).b,
                "the file ends before the last of its 4 weights", false),
    };
    c[0].errnum = ENOENT;
    c[1].place = [](const TempDir& d) {
        std::filesystem::create_directory(d / "dir.map");
        return d / "dir.map";
    };
    c[1].errnum = EISDIR;
    auto add = [&c](Case k) { c.push_back(std::move(k)); };
    add({.what = "out of heap budget",
         .routine = Routine::BuildNet,
         .place =
             [](const TempDir& d) {
                 MapBytes m = SingleHeader(3, 2, 1, 1);
                 for (int k = 0; k < 9; ++k) m.Single(0.25f);
                 WriteBytes(d / "three.map", m.b);
                 return d / "three.map";
             },
         .budget = 10,
         .message = "   Out of memory!   ",
         .why = "no memory for a block of 3 reals",
         .lockedAfter = true,
         .keepsNetwork = false});
    add({.what = "locked",
         .routine = Routine::BuildNet,
         .place = [](const TempDir& d) { return d / "good.map"; },
         .locked = true,
         .why = "the network core refuses to load after an earlier failure",
         .lockedAfter = true});
    // --- SAVENET
    add(SaveRefused("nothing loaded", InDir("x.map"), " Can't save the map: no network is loaded. ",
                    "no network is loaded"));
    c.back().loaded = false;
    add(SaveRefused("missing directory", InDir("no/such/x.map"), " Can't save the map: can't create a file beside it. ",
                    cannotCreate + std::strerror(ENOENT), ENOENT));
    add(SaveRefused("read-only directory", ReadOnlyDirectory, " Can't save the map: no permission in its directory. ",
                    cannotCreate + std::strerror(EACCES), EACCES));
    c.back().unprivileged = true;
    add(SaveRefused("read-only file", ReadOnlyFile, " Can't save the map: the file is read-only. ",
                    std::string("the file is read-only: ") + std::strerror(EACCES), EACCES));
    c.back().unprivileged = true;
    add(SaveRefused("links in a loop", LinksInALoop, " Can't save the map: its links go round in a loop. ",
                    "its links go round in a loop"));
    // --- NewMap
    add({.what = "map out of heap budget",
         .routine = Routine::NewMap,
         .place = [](const TempDir& d) { return d.path(); },
         .budget = 10,
         .message = "   Out of memory!   ",
         .why = "no memory for a block of 4 reals",
         .lockedAfter = true});
    add({.what = "map while locked",
         .routine = Routine::NewMap,
         .place = [](const TempDir& d) { return d.path(); },
         .locked = true,
         .why = "the network core refuses to allocate after an earlier failure",
         .lockedAfter = true});
    return c;
}

// Every name under dir with the bytes of each file.
std::vector<std::pair<std::string, Bytes>> Files(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, Bytes>> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const bool file = it->is_regular_file(ec) && !it->is_symlink(ec);
        out.emplace_back(it->path().string(), file ? ReadBytes(it->path().string()) : Bytes{});
    }
    std::sort(out.begin(), out.end());
    return out;
}

template <class R>
class Errors : public NetFixture<R> {};

using Reals = ::testing::Types<net::RealType, net::Single>;
TYPED_TEST_SUITE(Errors, Reals);

TYPED_TEST(Errors, EachFailureGivesTheProgramsMessageAndWhatFailed) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        this->Renew();
        net::Net<TypeParam>& net = this->net;
        TempDir d;
        chmod(d.path().c_str(), 0755);  // the unprivileged user reaches the files
        MapBytes good = SingleHeader(2, 1, 0.5f, 0.25f);
        for (float v : {0.5f, -0.25f, 0.125f, 1.0f}) good.Single(v);
        good.Long(5);
        WriteBytes(d / "good.map", good.b);
        if (c.loaded) {
            ASSERT_EQ(FailureOf(net::BUILDNET(net, d / "good.map")), "");
        }
        const std::string path = c.place(d);
        net.Locked = c.locked;
        const void* before = net.X;
        const auto files = Files(d.path());
        if (c.budget != pc::heap::Unlimited) pc::heap::SetBudget(pc::heap::Used() + c.budget);
        const Outcome o = c.unprivileged ? CallUnprivileged(net, c.routine, path) : Call(net, c.routine, path);
        pc::heap::SetBudget(pc::heap::Unlimited);

        EXPECT_EQ(o.e.Message, c.message);
        EXPECT_EQ(bool(o.e), *c.message != '\0');
        EXPECT_EQ(o.e.What, c.why);
        EXPECT_EQ(o.e.Path, c.routine == Routine::NewMap ? "" : path);
        EXPECT_EQ(o.e.Errno, c.errnum);
        // As a tool reports it: the file, then what failed.
        EXPECT_EQ(o.e.Text(), (c.routine == Routine::NewMap ? "" : path + ": ") + c.why);
        EXPECT_EQ(o.locked, c.lockedAfter);
        EXPECT_EQ(o.x, c.keepsNetwork ? before : nullptr);
        EXPECT_FALSE(o.block);
        EXPECT_EQ(o.drawn, "");
        EXPECT_EQ(Files(d.path()), files) << "a failure changes no file";
        if (c.keepsNetwork && before) {
            // The network kept is the one read, and saves as it was read.
            EXPECT_EQ(net.Size, 2);
            EXPECT_EQ(net.NetName, d / "good.map");
            net.Locked = false;
            net::Assign(net.fNet, d / "good.map");
            EXPECT_EQ(FailureOf(net::SAVENET(net, net.fNet)), "");
            EXPECT_EQ(ReadBytes(d / "good.map"), good.b);
        }
    }
}

// The error as the programs show it and as a tool reports it.
TEST(ErrorText, PlainAndText) {
    struct Case {
        net::Error e;
        bool shown;
        const char* plain;
        const char* text;
    } cases[] = {
        {net::Failure("   Out of memory!   ", "no memory for a block of 64 reals"), true, "Out of memory!",
         "no memory for a block of 64 reals"},
        {net::Failure(" Incorrect map. ", "the file cannot be opened for reading", "/m/x.map"), true, "Incorrect map.",
         "/m/x.map: the file cannot be opened for reading"},
        {net::Failure(" Incorrect map. ", "", "/m/x.map"), true, "Incorrect map.", "/m/x.map:  Incorrect map. "},
        {net::Quiet("refused while locked", "p.map"), false, "", "p.map: refused while locked"},
        {net::Error{}, false, "", ""},
        {net::Failure("   ", "blank"), true, "", "blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bool(c.e), c.shown);
        EXPECT_EQ(c.e.Plain(), c.plain);
        EXPECT_EQ(c.e.Text(), c.text);
    }
    // A place in a text file comes between the path and what failed.
    net::Error placed = net::Failure(" Incorrect problem book. ", "a number expected", "b.pbl");
    placed.Line = 3;
    EXPECT_EQ(placed.Text(), "b.pbl:3:1: a number expected");
    placed.Column = 7;
    EXPECT_EQ(placed.Text(), "b.pbl:3:7: a number expected");
}

}  // namespace
