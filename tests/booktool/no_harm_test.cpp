// booktool never answers wrong in silence and never loses a file: a column
// name that two columns have is refused, no command writes over one of its
// inputs or, without --force, over what an earlier run wrote, a refused
// import leaves nothing, check warns of what Teacher takes but is
// probably a mistake, and messages keep a value short and readable.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/booktool/booktool_fixture.h"

namespace {

using booktooltest::Booktool;
using booktooltest::Names;
using booktooltest::SixByteMap;
using booktooltest::TempDir;
using booktooltest::Text;

// The scale file for features a and b, both from 1 to 2, with the classes p and q in column k. It
// is valid, so that the score case below can fail on its data file alone.
const char* const Scale2 =
    "role,number,column,minimum,maximum,value\nfeature,1,a,1,2,\nfeature,2,b,1,2,\nred,3,k,,,p\nblue,3,k,,,q\n";

struct Refused {
    const char* why;
    std::vector<std::string> args;
    const char* starts;  // standard error begins with it
    const char* says;    // and holds it
};

// Each refusal exits 1, writes nothing and changes no file.
void ExpectRefused(TempDir& dir, const Refused& c) {
    // Names and contents are kept together, so a new, a missing and a changed file each make the
    // lists differ. An entry called "test" is left out of both lists, and a change in it would go
    // unnoticed.
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& n : Names(dir.path()))
        if (n != "test") before.emplace_back(n, Text(dir.Path(n)));
    const auto r = Booktool(dir.path(), c.args);
    EXPECT_EQ(r.status, 1) << c.why << "\n" << r.out;
    // rfind with position 0 can match only at the very start, so this asks whether standard error
    // begins with the text; the next check accepts its text anywhere.
    EXPECT_EQ(r.err.rfind(c.starts, 0), 0u) << c.why << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.why << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.why;
    std::vector<std::pair<std::string, std::string>> after;
    for (const std::string& n : Names(dir.path()))
        if (n != "test") after.emplace_back(n, Text(dir.Path(n)));
    EXPECT_EQ(after, before) << c.why << ": a file was written or changed";
}

TEST(NoHarm, AColumnNameThatTwoColumnsHaveIsRefusedAtTheHeader) {
    TempDir dir;
    dir.Write("d.csv", "a,a,cls\n1,2,p\n2,1,q\n");
    dir.Write("e.csv", "a,b,c,c\n1,2,p,x\n2,1,q,y\n");
    dir.Write("t.ptn", "p\nq\n\nf 1 a\nf 1 b\n");
    dir.Write("n.map", SixByteMap(4, 2, 1));
    dir.Write("d.scale", Scale2);
    dir.Write("s.csv", "a,b,a,k\n1,2,2,p\n2,1,1,q\n");
    // The place in each message is the header row and the second of the two equal columns:
    // "a,b,c,c" gives 1:4 and "a,b,a,k" gives 1:3.
    const Refused cases[] = {
        {"two features of one name", {"import", "d.csv", "--class", "cls"}, "d.csv:1:2: ", "two columns \"a\""},
        {"--columns names two columns",
         {"import", "d.csv", "--class", "cls", "--columns", "a"},
         "d.csv:1:2: ",
         "--columns \"a\": the header row names two columns so"},
        {"--class names two columns",
         {"import", "e.csv", "--class", "c"},
         "e.csv:1:4: ",
         "--class \"c\": the header row names two columns so"},
        {"the data to score has a feature twice",
         {"score", "n.map", "t.ptn", "s.csv", "--scale", "d.scale"},
         "s.csv:1:3: ",
         "the header row names two columns so"},
    };
    // The cases can share one directory because ExpectRefused checks that each leaves it as it
    // was.
    for (const Refused& c : cases) ExpectRefused(dir, c);
}

TEST(NoHarm, NoCommandWritesOverItsInputsOrAnEarlierRunsFilesWithoutForce) {
    TempDir dir;
    // This CSV file has the name its own import would give to the book, so the input and a derived
    // output meet without any option naming the output.
    dir.Write("data.pbl", "a,cls\n1,p\n2,q\n");
    dir.Write("d.csv", "a,cls\n1,p\n2,q\n3,p\n4,q\n");
    // This import has to succeed, since it makes the d.ptn, d.pbl and d.scale that the cases below
    // take as inputs or find as an earlier run's files.
    ASSERT_EQ(Booktool(dir.path(), {"import", "d.csv", "--class", "cls"}).status, 0);
    dir.Write("n.map", SixByteMap(4, 2, 1));
    dir.Write("run.csv",
              "seconds,count,walk,error,wrong,average,average_red,average_blue,page,holes,event\n"
              "0.1,4,G,3,1,,,,0,0,\n");
    // The content need not be a picture: the refusal depends on a file standing there.
    dir.Write("old.png", "an earlier picture");
    // Two rules are told apart here. An input is refused as an output even with --force, and also
    // under another spelling such as ./d.scale for d.scale. An output left by an earlier run is
    // refused only until --force is given.
    const Refused cases[] = {
        {"import writing its book over the CSV file",
         {"import", "data.pbl", "--class", "cls"},
         "booktool import: data.pbl is the CSV file",
         "never written over"},
        {"a second import",
         {"import", "d.csv", "--class", "cls"},
         "booktool import: d.ptn exists already",
         "--force replaces it"},
        {"score --out over the map",
         {"score", "n.map", "d.ptn", "d.pbl", "--out", "n.map"},
         "booktool score: n.map is the map",
         "never written over"},
        {"score --png over the book",
         {"score", "n.map", "d.ptn", "d.pbl", "--png", "d.pbl", "--force"},
         "booktool score: d.pbl is the data",
         "never written over"},
        {"score --out over the scale file",
         {"score", "n.map", "d.ptn", "d.csv", "--scale", "d.scale", "--out", "./d.scale", "--force"},
         "booktool score: ./d.scale is the scale file",
         "never written over"},
        {"score --out and --png one file",
         {"score", "n.map", "d.ptn", "d.pbl", "--out", "x", "--png", "x"},
         "booktool score: x is named for two outputs",
         "a name of its own"},
        {"plot over an earlier picture",
         {"plot", "run.csv", "-o", "old.png"},
         "booktool plot: old.png exists already",
         "--force replaces it"},
        {"sweep's jobs over the task",
         {"sweep", "d.ptn", "d.pbl", "--test", "d.pbl", "--size", "4", "--time", "2", "--emit-jobs", "d.ptn",
          "--force"},
         "booktool sweep: d.ptn is the task",
         "never written over"},
    };
    for (const Refused& c : cases) ExpectRefused(dir, c);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"d.csv", "d.pbl", "d.ptn", "d.scale", "data.pbl", "n.map",
                                                           "old.png", "run.csv"}))
        << "no sweep directory, no temporary file";

    // --force replaces what an earlier run wrote.
    dir.Write("d.ptn", "changed by hand\n");
    const auto again = Booktool(dir.path(), {"import", "d.csv", "--class", "cls", "--force"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Text(dir.Path("d.ptn")).rfind("p\nq\n\n", 0), 0u);
}

TEST(NoHarm, ARefusedImportLeavesNothingBehind) {
    TempDir dir;
    dir.Write("d.csv", "a,cls\n1,p\n2,q\n");
    // A directory takes the place of one of the import's three outputs. The other two could be
    // written, so their absence afterwards shows that the import writes all of its files or none.
    ASSERT_EQ(mkdir(dir.Path("d.scale").c_str(), 0777), 0);
    // --force replaces files but not a directory, so both rounds must end with the same message.
    for (const bool force : {false, true}) {
        std::vector<std::string> args = {"import", "d.csv", "--class", "cls"};
        if (force) args.push_back("--force");
        const auto r = Booktool(dir.path(), args);
        EXPECT_EQ(r.status, 1) << force;
        EXPECT_EQ(r.err, "booktool import: cannot write d.scale: a directory stands there\n") << force;
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"d.csv", "d.scale"})) << force;
    }
}

// A killed import leaves its temporary files (".NAME.tmp-HOST-PID.XXXXXX"
// beside each target); the next run removes those whose process is gone
// and leaves a running one's alone.
TEST(NoHarm, TheTemporaryFilesOfAKilledRunAreRemovedByTheNext) {
    TempDir dir;
    dir.Write("d.csv", "a,cls\n1,p\n2,q\n3,p\n4,q\n");
    const pid_t child = fork();
    // _exit ends the child without running the exit handlers or flushing the output buffers it
    // shares a copy of with the test program.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // An ended child keeps its process number until it is waited for. Only after this call does
    // the number belong to no process, which is what the import has to find out.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);  // gone now
    // The array starts as zeros and gethostname gets one byte less than its size, so the name ends
    // in a NUL even if it is cut short.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    // The host name becomes part of a file name in which dots separate the pieces, so "pc.lan" has
    // to appear as "pc_lan". If this differed from what booktool does, the files below would not
    // be recognised as its own.
    for (char* c = host; *c; ++c)
        if (*c == '/' || *c == '.') *c = '_';
    const auto temp = [&host](const char* target, pid_t pid) {
        return std::string(".") + target + ".tmp-" + host + "-" + std::to_string(pid) + ".abc123";
    };
    for (const char* target : {"d.ptn", "d.pbl", "d.scale"}) dir.Write(temp(target, child), "a piece of an old run");
    // The test's own process is certain to be running, so its number marks a file that must stay,
    // although it belongs to the same target as one of the stale files.
    const std::string running = temp("d.pbl", getpid());
    dir.Write(running, "a run still going on");
    ASSERT_EQ(Booktool(dir.path(), {"import", "d.csv", "--class", "cls"}).status, 0);
    std::vector<std::string> hidden;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().filename().string());
    // The one hidden file left is the running process's. This also shows that the successful
    // import cleared away its own temporary files.
    EXPECT_EQ(hidden, std::vector<std::string>{running});
}

TEST(NoHarm, CheckWarnsOfWhatTeacherTakesButIsProbablyAMistake) {
    const char* const book = "1 1\n0.5 0.25\nR\n-0.5 1\nL\n";
    struct Case {
        const char* why;
        std::string ptn, pbl, test;  // test: "" for none
        const char* warning;         // a whole line of standard error
    } cases[] = {
        {"a value after the entries", "p\nq\n\nf 1 a\nf 1 b\n", "1 1\n0.5 0.25 7\nR\n-0.5 1\nL\n", "",
         "b.pbl:2:10: warning: \"7\" after the example's 2 entries; Teacher reads the line's first numbers and "
         "ignores the rest\n"},
        {"junk after the page header", "p\nq\n\nf 1 a\nf 1 b\n", "1 1 x\n0.5 0.25\nR\n-0.5 1\nL\n", "",
         "b.pbl:1:5: warning: \"x\" after the page header's two numbers; Teacher reads the line's first numbers and "
         "ignores the rest\n"},
        {"an empty pattern file", "", "1 1\n-\nR\n-\nL\n", "",
         "t.ptn:1:1: warning: the task has no entries (an empty or a one-line pattern file?): Teacher trains on it, "
         "but the net is given nothing to tell the classes by\n"},
        {"a one-line pattern file", "p q\n", "1 1\n-\nR\n-\nL\n", "",
         "t.ptn:1:1: warning: the task has no entries (an empty or a one-line pattern file?): Teacher trains on it, "
         "but the net is given nothing to tell the classes by\n"},
        {"a test book that shares an example", "p\nq\n\nf 1 a\nf 1 b\n", book, "1 1\n0.1 0.1\nR\n-0.5 1.0\nL\n",
         "v.pbl:4:1: warning: the example also stands in the training book b.pbl (line 4): a net scored on it was "
         "trained on it (1 of the 2 examples; a test book left from an earlier import?)\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.Write("t.ptn", c.ptn);
        dir.Write("b.pbl", c.pbl);
        std::vector<std::string> args = {"check", "t.ptn", "b.pbl"};
        if (!c.test.empty()) {
            dir.Write("v.pbl", c.test);
            args.insert(args.end(), {"--test", "v.pbl"});
        }
        const auto r = Booktool(dir.path(), args);
        EXPECT_EQ(r.status, 0) << c.why << ": " << r.err;
        // A line end is put before both texts, so the warning is found only at the start of a
        // line, the first line included.
        EXPECT_NE(("\n" + r.err).find(std::string("\n") + c.warning), std::string::npos) << c.why << ": " << r.err;
        EXPECT_EQ(r.out.rfind("ok: 1 pages, 1 red, 1 blue", 0), 0u) << c.why << ": " << r.out;
        // The same command runs again with --strict, which turns the warning into a refusal:
        // status 1, nothing on standard output, and the same text without the word "warning".
        args.push_back("--strict");
        const auto s = Booktool(dir.path(), args);
        EXPECT_EQ(s.status, 1) << c.why;
        std::string refusal = c.warning;
        // Nine is the length of "warning: " with its blank, so "b.pbl:2:10: warning: ..." becomes
        // "b.pbl:2:10: ..." and the rest of the line must match unchanged.
        refusal.erase(refusal.find("warning: "), 9);
        EXPECT_NE(("\n" + s.err).find("\n" + refusal), std::string::npos) << c.why << ": " << s.err;
        EXPECT_EQ(s.err.find("warning"), std::string::npos) << c.why;
        EXPECT_EQ(s.out, "") << c.why;
    }
    // A clean pair says ok and nothing else.
    TempDir dir;
    dir.Write("t.ptn", "p\nq\n\nf 1 a\nf 1 b\n");
    dir.Write("b.pbl", book);
    // Neither example stands in the training book, so even --strict has nothing to refuse.
    dir.Write("v.pbl", "1 1\n0.1 0.1\nR\n0.2 0.2\nL\n");
    const auto r = Booktool(dir.path(), {"check", "t.ptn", "b.pbl", "--test", "v.pbl", "--strict"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(NoHarm, MessagesKeepAValueShortAndReadable) {
    struct Case {
        const char* why;
        // The long field is 10485760 sevens and an x, hence the 10485761 characters in the
        // message. The case with a NUL gives its length, 16, because a string built from the
        // literal alone would end at the NUL; \000 takes three octal digits, so the 2 behind it is
        // a character of its own.
        std::string csv;
        const char* says;
    } cases[] = {
        {"a field of 10 MB", "a,cls\n" + std::string(10485760, '7') + "x,p\n2,q\n",
         "d.csv:2:1: \"7777777777777777777777777777777777777777...\" (10485761 characters) is not a number"},
        {"a NUL byte", std::string("a,cls\n1\0002,p\n2,q\n", 16), "d.csv:2:1: \"1\\x002\" is not a number; expected"},
        {"a line end in a quoted field", "a,cls\n\"1\n2\",p\n2,q\n", ":1: \"1\\n2\" is not a number; expected"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.Write("d.csv", c.csv);
        const auto r = Booktool(dir.path(), {"import", "d.csv", "--class", "cls"});
        EXPECT_EQ(r.status, 1) << c.why;
        // The output of a failing check is cut as well, so that a message holding the whole field
        // would not flood the test's report.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.why << ": " << r.err.substr(0, 200);
        // The limit covers all of standard error, so the value may not be repeated in full
        // anywhere in it.
        EXPECT_LT(r.err.size(), 400u) << c.why;
    }
}

TEST(NoHarm, ARangeThatOverflowsScalesItsValuesAndAScaledValueThatOverflowsIsSaid) {
    TempDir dir;
    // The range 1e308 - (-1e308) = 2e308 is more than a double can hold, about 1.8e308, so maximum
    // minus minimum would be infinite if it were taken directly.
    dir.Write("d.csv", "a,cls\n-1e308,p\n1e308,q\n0,p\n");
    const auto r = Booktool(dir.path(), {"import", "d.csv", "--class", "cls"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The ends of the range become -1 and 1 and the middle becomes 0. The second number in each
    // example is the bias entry, and "2 1" counts two rows of p as Red and one of q as Blue.
    EXPECT_EQ(Text(dir.Path("d.pbl")), "2 1\n-1 1\nR\n1 1\nL\n0 1\nR\n");

    // Here the range is fine and the value is not: 1e300 divided by a range of 1e-300 is 1e600,
    // far beyond a double. The score must name the field and refuse, not go on with an infinite
    // entry.
    dir.Write("s.scale",
              "role,number,column,minimum,maximum,value\nfeature,1,a,0,1e-300,\nred,2,cls,,,p\n"
              "blue,2,cls,,,q\n");
    dir.Write("s.ptn", "p\nq\n\nf 1 a\n");
    dir.Write("s.map", SixByteMap(3, 2, 1));
    dir.Write("new.csv", "a,cls\n1e300,p\n");
    const auto t = Booktool(dir.path(), {"score", "s.map", "s.ptn", "new.csv", "--scale", "s.scale"});
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.err,
              "new.csv:2:1: \"1e300\" is so far beyond the range 0 to 1e-300 of the training rows that its "
              "scaled value overflows\n");
}

}  // namespace
