// mkmap: a new network map exactly as Mapsmith makes it from the same five
// answers, without the dialog, and more starts of the same net. For tools
// that make many maps (booktool sweep); Mapsmith itself has no command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "generator/answers.h"
#include "generator/creation.h"
#include "generator/gener_texts.h"

namespace {

// The answers stay text as typed, because the readers in Accept parse them and the offered high is
// formed from the text of low as well as its value.
struct Answers {
    std::string size = mapsmith::OfferedSize, time = mapsmith::OfferedTime, chr = mapsmith::OfferedChar,
                low = mapsmith::OfferedLow, high;
    // Tells a missing --high from a given one; its default depends on low, so it cannot be an
    // initial value here.
    bool highGiven = false;
};

// Returns false in every case, so that Accept can report and fail in one statement.
bool Refuse(const std::string& option, const std::string& text, const std::string& accepted) {
    std::fprintf(stderr, "mkmap: %s \"%s\": Mapsmith accepts %s (see mkmap --help)\n", option.c_str(), text.c_str(),
                 accepted.c_str());
    return false;
}

// The answers read and accepted as Mapsmith's prompts read and accept them.
bool Accept(const Answers& a, mapsmith::NetParams& P) {
    using namespace mapsmith;
    // The order within each test matters: the range is checked only once the text has been read
    // into P.
    if (!ReadWhole(a.size, P.Size) || !SizeAccepted(P.Size)) return Refuse("--size", a.size, "a whole number 2 .. 64");
    if (!ReadWhole(a.time, P.Time) || !TimeAccepted(P.Time)) return Refuse("--time", a.time, "a whole number 1 .. 10");
    if (!ReadSingle(a.chr, P.Char) || !CharAccepted(P.Char))
        return Refuse("--characteristic", a.chr, "a real above 0, at least 2^-126 and below 2^127");
    if (!ReadSingle(a.low, P.Low) || !LowAccepted(P.Low)) return Refuse("--low", a.low, "a real, -1 <= low < 1");
    // Low must be accepted by now, since the offer is built on it. With --low 0.5 and no --high
    // the offer is 0.5 itself, which fails low < high, so such a low needs an explicit --high.
    const std::string high = a.highGiven ? a.high : OfferedHigh(P.Low, a.low);
    if (!ReadSingle(high, P.High) || !HighAccepted(P.Low, P.High))
        return Refuse(a.highGiven ? "--high" : "--high (offered as Mapsmith offers it)", high,
                      "a real, low < high <= 1");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Makes a new network map exactly as Mapsmith makes it from the same answers (a map in the single\n"
        "encoding, weights uniform in [low, high), Count 0). Start 0 is Mapsmith's map byte for byte; start\n"
        "K draws its weights from the same generator after K fills of a 64-neuron map (4096 draws each).",
        "mkmap"};
    // The initial values serve as the defaults: an option that is not given leaves its member
    // untouched.
    Answers a;
    unsigned start = 0;
    std::string out;
    app.add_option("--size", a.size, "Size of the NET: 2 .. 64 (default 64)");
    app.add_option("--time", a.time, "Response Time: 1 .. 10 (default 10)");
    app.add_option("--characteristic", a.chr, "Characteristics: a real above 0 (default 0.1)");
    app.add_option("--low", a.low, "Low Synaps Bound: -1 <= low < 1 (default -0.01)");
    app.add_option("--high", a.high,
                   "High Synaps Bound: low < high <= 1 (default 0.01, or low when low is above 0.01)");
    app.add_option("--start", start, "the start K: 0 is Mapsmith's map (default 0)")->check(CLI::Range(0u, 1000000u));
    app.add_option("-o,--output", out, "the map file to write (replaced when it is there)")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, with exit code 0; app.exit then prints the help. Real
        // errors get one line and status 1 instead of the library's own codes.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::fprintf(stderr, "mkmap: %s (see mkmap --help)\n", e.what());
        return 1;
    }
    // Counted only after parsing; before it the count would be 0.
    a.highGiven = app.count("--high") > 0;
    mapsmith::NetParams P;
    // Refused answers end the program before MakeMap is given the output path.
    if (!Accept(a, P)) return 1;
    if (const net::Error e = mapsmith::MakeMap(P, start, out)) {
        std::fprintf(stderr, "mkmap: %s: %s\n", out.c_str(), e.Plain().c_str());
        return 1;
    }
    return 0;
}
