// mkmap built, beside the built Mapsmith: start 0 is the file Mapsmith
// writes for the same answers, start K takes the generator's draws after
// K fills of a 64-neuron map, and answers Mapsmith refuses are refused
// without a file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/booktool/tool_process.h"
#include "tests/generator/e2e_support.h"

namespace {

using booktooltest::RunTool;
using booktooltest::ToolRun;
using e2e::Bytes;
using e2e::TempDir;

// Runs mkmap in dir; its output goes through files elsewhere.
ToolRun Mkmap(const std::string& dir, std::vector<std::string> args) {
    // Made at the first call and shared by all later ones, so the captured output never lands in
    // dir, which the refusal test expects to find empty.
    static const TempDir scratch;
    // The program goes in front as the first argument; args is a copy, so the caller's list stays
    // as it was.
    args.insert(args.begin(), MKMAP_BIN);
    return RunTool(args, dir, scratch.path());
}

TEST(Mkmap, StartZeroIsMapsmithsMapForTheSameAnswers) {
    // Each row gives the same answers twice, as keys for Mapsmith and as options for mkmap. An
    // empty answer goes with a left-out option, except that the last row types the 10 and 0.1
    // which mkmap takes from its own defaults.
    struct Case {
        std::vector<std::string> typed;  // what is typed at Mapsmith's prompts ("" takes the offer)
        std::vector<std::string> options;
    } cases[] = {
        {{"", "", "", "", ""}, {}},
        {{"33", "2", "1", "", ""}, {"--size", "33", "--time", "2", "--characteristic", "1"}},
        {{"7", "2", "0.3", "", ""}, {"--size", "7", "--time", "2", "--characteristic", "0.3"}},
        {{"2", "1", "0.0001", "-1", "1"},
         {"--size", "2", "--time", "1", "--characteristic", "0.0001", "--low", "-1", "--high", "1"}},
        {{"5", "3", "2.5e-1", "-0.5", "0.25"},
         {"--size", "5", "--time", "3", "--characteristic", "2.5e-1", "--low", "-0.5", "--high", "0.25"}},
        {{"12", "10", "0.1", "0.5", "0.75"}, {"--size", "12", "--low", "0.5", "--high", "0.75"}},
    };
    for (const Case& c : cases) {
        TempDir smith, made;
        std::string script = "Space \"net\" Enter\n";
        // Each answer ends in Enter: 33 becomes "33" Enter, while an empty answer sends Enter
        // alone and so accepts what the prompt offers.
        for (const std::string& t : c.typed) script += (t.empty() ? "" : "\"" + t + "\" ") + std::string("Enter\n");
        script += "Enter\nEnter\n";  // " Is this correct ?" and the closing message
        const auto m = e2e::Run(MAPSMITH_BIN, smith.path(), script, made.path());
        ASSERT_EQ(m.status, 0) << m.stderrText;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", made / "net.map"});
        const ToolRun r = Mkmap(made.path(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Success is silent on both streams.
        EXPECT_EQ(r.out + r.err, "");
        const Bytes a = e2e::ReadBytes(smith / "net.map"), b = e2e::ReadBytes(made / "net.map");
        // Guards the comparison below: two empty files would be equal too. 20 bytes are the 16 of
        // the header and the 4 of the count, with no weight between them.
        EXPECT_GT(a.size(), 20u);
        // The second option string is the size, which differs from row to row and so names the
        // failing one.
        EXPECT_EQ(a, b) << "answers " << (c.options.empty() ? "offered" : c.options[1]);
    }
}

// Mapsmith's generator, from its definition: seed := seed * 134775813 + 1,
// a draw is (seed as a signed number + 2^31) / 2^32.
class Generator {
public:
    // The product wraps modulo 2^32 by unsigned arithmetic, and the result lies in 0 <= draw < 1.
    // From seed 0 the first seed is 1, so the first draw is just above 0.5.
    double Draw() {
        seed_ = seed_ * 134775813u + 1u;
        return (double(int32_t(seed_)) + 2147483648.0) / 4294967296.0;
    }

private:
    // Starting at 0 makes each new Generator repeat the same sequence, so the test below needs a
    // fresh one for each k.
    uint32_t seed_ = 0;
};

TEST(Mkmap, StartKDrawsAfterKFillsOfTheLargestMap) {
    for (const int k : {1, 3}) {
        TempDir d;
        // With the bounds -1 and 1 each weight is twice its draw less 0.5.
        const ToolRun r = Mkmap(d.path(), {"--size", "3", "--time", "2", "--characteristic", "0.5", "--low", "-1",
                                           "--high", "1", "--start", std::to_string(k), "-o", d / "k.map"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Bytes map = e2e::ReadBytes(d / "k.map");
        // A net of 3 neurons has 3 * 3 weights of 4 bytes, so the file is 16 + 36 + 4 = 56 bytes
        // long.
        ASSERT_EQ(map.size(), 16u + 4 * 9 + 4);
        Generator g;
        // One fill of a 64-neuron map takes 64 * 64 = 4096 draws, whatever the size asked for; k =
        // 3 therefore skips 12288 draws.
        for (int i = 0; i < 4096 * k; ++i) g.Draw();
        for (int w = 0; w < 9; ++w) {
            // The difference is rounded to float once and then doubled, which is exact, so the
            // weights can be compared for equality. A draw of 0.75 gives 0.5.
            const float expected = float(g.Draw() - 0.5) * 2.0f;
            float got = 0;
            // Copied bytewise, because the buffer holds plain bytes and not float objects.
            std::memcpy(&got, map.data() + 16 + 4 * w, 4);
            EXPECT_EQ(got, expected) << "start " << k << ", weight " << w;
        }
        EXPECT_EQ(std::vector<uint8_t>(map.end() - 4, map.end()), std::vector<uint8_t>(4, 0)) << "Count 0";
    }
}

TEST(Mkmap, RefusesWhatMapsmithRefusesAndWritesNothing) {
    // The row with --low 0.5 alone fails on the high bound it did not give: the offered 0.5 is not
    // above the low one.
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--size", "1"}, "mkmap: --size \"1\": Mapsmith accepts a whole number 2 .. 64"},
        {{"--size", "65"}, "mkmap: --size \"65\": Mapsmith accepts a whole number 2 .. 64"},
        {{"--size", "2.5"}, "mkmap: --size \"2.5\": Mapsmith accepts a whole number 2 .. 64"},
        {{"--size", "abc"}, "mkmap: --size \"abc\": Mapsmith accepts a whole number 2 .. 64"},
        {{"--time", "0"}, "mkmap: --time \"0\": Mapsmith accepts a whole number 1 .. 10"},
        {{"--time", "11"}, "mkmap: --time \"11\": Mapsmith accepts a whole number 1 .. 10"},
        {{"--characteristic", "0"}, "mkmap: --characteristic \"0\": Mapsmith accepts a real above 0"},
        {{"--characteristic", "-1"}, "mkmap: --characteristic \"-1\": Mapsmith accepts a real above 0"},
        {{"--characteristic", "0.1 "}, "mkmap: --characteristic \"0.1 \": Mapsmith accepts a real above 0"},
        {{"--low", "1"}, "mkmap: --low \"1\": Mapsmith accepts a real, -1 <= low < 1"},
        {{"--low", "-1.5"}, "mkmap: --low \"-1.5\": Mapsmith accepts a real, -1 <= low < 1"},
        {{"--low", "0.2", "--high", "0.2"}, "mkmap: --high \"0.2\": Mapsmith accepts a real, low < high <= 1"},
        {{"--high", "1.5"}, "mkmap: --high \"1.5\": Mapsmith accepts a real, low < high <= 1"},
        {{"--low", "0.5"}, "mkmap: --high (offered as Mapsmith offers it) \"0.5\": Mapsmith accepts a real"},
        {{"--start", "-1"}, "mkmap: --start: Value -1 not in range"},
    };
    for (const Case& c : cases) {
        TempDir d;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", d / "x.map"});
        const ToolRun r = Mkmap(d.path(), args);
        EXPECT_EQ(r.status, 1) << c.said;
        // Finding the text at position 0 makes this a prefix test, so a message may go on after
        // the expected words.
        EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << "expected: " << c.said << "\nsaid: " << r.err;
        EXPECT_FALSE(e2e::Exists(d / "x.map")) << c.said;
    }
    TempDir d;
    // Here the options are good and only the saving fails, since the directory does not exist.
    const ToolRun r = Mkmap(d.path(), {"-o", d / "no/such/dir/x.map"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mkmap: " + d / "no/such/dir/x.map" + ": Can't save the map: can't create a file beside it.\n");
    EXPECT_EQ(Mkmap(d.path(), {"--size", "3"}).status, 1) << "no -o";
    // Neither the failed save nor the call without -o leaves a file behind, not even a temporary
    // one.
    EXPECT_EQ(e2e::Names(d.path()), std::vector<std::string>{});
}

}  // namespace
