// teacher_fuzz: the whole-program fuzz run. Maps, pattern files and books
// drawn from seed files are mutated together, and the built Teacher runs
// headless on each with a short key script, under a timeout. A run fails
// when the program crashes, hangs, ends with a status other than 0 or 3,
// writes anything on standard error (a sanitizer report, a fault, a heap
// block left at an end of its own), or changes the map although it never
// reached training; a map it saved must be whole, and a file longer than
// its map must be kept as NAME.map~. The inputs of a failed run are kept
// and their paths shown.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "net/real6.h"
#include "tests/fuzz/mutate.h"

namespace {

namespace fs = std::filesystem;
using teacherfuzz::Bytes;

Bytes ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool WriteFile(const fs::path& p, const void* data, size_t n) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), std::streamsize(n));
    return bool(f);
}
bool WriteFile(const fs::path& p, const Bytes& b) { return WriteFile(p, b.data(), b.size()); }
bool WriteFile(const fs::path& p, const std::string& s) { return WriteFile(p, s.data(), s.size()); }

// The seed files of the directories, by extension, each kind sorted by
// name so that a seed gives the same runs everywhere.
bool LoadPools(const std::vector<std::string>& dirs, teacherfuzz::Pools& pools, std::string& err) {
    std::vector<fs::path> files;
    for (const std::string& d : dirs) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(d, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        if (ec) {
            err = d + ": " + ec.message();
            return false;
        }
    }
    // The examples first: the first of each pool is drawn most often.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        bool ea = a.stem() == "separable", eb = b.stem() == "separable";
        return ea != eb ? ea : a < b;
    });
    for (const fs::path& f : files) {
        const std::string ext = f.extension().string();
        if (ext == ".map") pools.maps.push_back(ReadFile(f));
        else if (ext == ".ptn") pools.ptns.push_back(ReadFile(f));
        else if (ext == ".pbl") pools.pbls.push_back(ReadFile(f));
    }
    if (pools.maps.empty() || pools.ptns.empty() || pools.pbls.empty()) {
        err = "the seed directories need at least one .map, one .ptn and one .pbl file";
        return false;
    }
    return true;
}

struct Outcome {
    bool ended = false;  // by itself, within the time
    int status = -1;     // exit status, or -1
    int signal = 0;      // the signal that ended it
};

Outcome RunTeacher(const std::string& teacher, const fs::path& dir, long heap, int timeout) {
    std::vector<std::string> args = {teacher,
                                     "--video",
                                     "headless",
                                     "--keys",
                                     (dir / "run.keys").string(),
                                     "--screen-log",
                                     (dir / "screen.log").string(),
                                     "--threads",
                                     "2"};
    if (heap > 0) args.insert(args.end(), {"--heap", std::to_string(heap)});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome o;
    pid_t pid = fork();
    if (pid == 0) {
        int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int nul = open("/dev/null", O_RDWR);
        if (err < 0 || nul < 0 || chdir((dir / "in").c_str()) != 0) _exit(125);
        dup2(nul, 0);
        dup2(nul, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return o;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    int ws = 0;
    for (;;) {
        if (waitpid(pid, &ws, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &ws, 0);
            return o;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    o.ended = true;
    if (WIFEXITED(ws)) o.status = WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) o.signal = WTERMSIG(ws);
    return o;
}

// The length of the whole map that a loaded header describes, 0 when the
// header is no map's.
size_t MapLength(const Bytes& map) {
    if (map.size() < 4) return 0;
    unsigned w1 = map[0] | map[1] << 8, w2 = map[2] | map[3] << 8;
    double size = 0;
    size_t header = 0, real = 0;
    if (w1 == 0 && map.size() >= 16) {
        float f;
        std::memcpy(&f, map.data(), 4);
        size = f;
        header = 16;
        real = 4;
    } else if (w1 >= 129 && w1 <= 135 && w2 == 0 && map.size() >= 24) {
        size = real6::FromBytes(map.data()).value();
        header = 24;
        real = 6;
    } else {
        return 0;
    }
    double n = std::round(size);  // halves away from zero, as Teacher rounds
    if (!(n >= 2 && n <= 64)) return 0;
    return header + size_t(n) * size_t(n) * real + 4;
}

// Training was reached when the screen log shows the training screen.
bool Trained(const fs::path& dir) {
    std::ifstream log(dir / "screen.log");
    for (std::string line; std::getline(log, line);)
        if (line.find(" Count =") != std::string::npos) return true;
    return false;
}

// Standard error without what a run may write there: nothing, except that
// a program ended by the end of its key script (status 3) is stopped where
// it stands and may hold heap blocks then, which the debug heap lists.
std::string Unexpected(const Bytes& err, int status) {
    std::string out;
    std::istringstream in(std::string(err.begin(), err.end()));
    for (std::string line; std::getline(in, line);) {
        const bool held = line.rfind("heap: ", 0) == 0 && line.find(" still allocated at exit") != std::string::npos;
        if (!(held && status == 3)) out += line + "\n";
    }
    return out;
}

// What is wrong with a run, or "" when nothing is.
std::string Check(const Outcome& o, const fs::path& dir, const teacherfuzz::Inputs& in) {
    if (!o.ended) return "no end within the time: a hang";
    if (o.signal) return std::string("ended by signal ") + strsignal(o.signal);
    if (o.status == 127 || o.status == 125) return "the program could not be started";
    if (o.status != 0 && o.status != 3) return "exit status " + std::to_string(o.status);
    const std::string err = Unexpected(ReadFile(dir / "stderr.txt"), o.status);
    if (!err.empty()) return "standard error: " + err.substr(0, 400);
    const bool trained = Trained(dir);
    const fs::path map = dir / "in/separable.map", kept = dir / "in/separable.map~";
    const Bytes now = ReadFile(map);
    if (ReadFile(dir / "in/separable.ptn") != in.ptn) return "the pattern file changed";
    if (ReadFile(dir / "in/separable.pbl") != in.pbl) return "the problem book changed";
    const bool saved = now != in.map;
    if (saved && !trained) return "the map changed although training was never reached";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "in")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"separable.map", "separable.pbl", "separable.ptn"};
    if (saved) {
        const size_t length = MapLength(in.map);
        if (length == 0 || now.size() != length) return "the saved map is not whole";
        const long header = in.map[0] == 0 ? 16 : 24;
        if (!std::equal(now.begin(), now.begin() + header, in.map.begin())) return "the saved map's header changed";
        if (in.map.size() > length) {
            if (ReadFile(kept) != in.map) return "the long map file was not kept whole as separable.map~";
            expected.insert(expected.begin() + 1, "separable.map~");
        }
    }
    if (names != expected) {
        std::string list;
        for (const auto& n : names) list += " " + n;
        return "files left in the directory:" + list;
    }
    return "";
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Whole-program fuzz run: mutated maps, pattern files and books, Teacher run headless on each.\n"
        "The inputs of a failed run are kept and their paths shown.",
        "teacher_fuzz"};
    std::string teacher, work;
    std::vector<std::string> seeds;
    double seconds = 30;
    long runs = 0, first = 0;
    uint64_t seed = 1;
    int timeout = 30;
    app.add_option("--teacher", teacher, "the Teacher program to run")->required();
    app.add_option("--seeds", seeds, "directories of seed files (.map, .ptn, .pbl)")->required();
    app.add_option("--work", work, "directory for the runs (default: a new one under /tmp)");
    app.add_option("--seconds", seconds, "stop starting runs after this many seconds (default 30)");
    app.add_option("--runs", runs, "stop after this many runs (default: no limit)");
    app.add_option("--seed", seed, "the seed of the runs (default 1)");
    app.add_option("--first", first, "the number of the first run (to run a failed one again)");
    app.add_option("--timeout", timeout, "seconds one run may take (default 30)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 1;
    }
    teacher = fs::absolute(teacher).string();  // the runs start in directories of their own
    teacherfuzz::Pools pools;
    std::string err;
    if (!LoadPools(seeds, pools, err)) {
        std::fprintf(stderr, "teacher_fuzz: %s\n", err.c_str());
        return 1;
    }
    if (work.empty()) {
        char tmpl[] = "/tmp/teacher_fuzz.XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::fprintf(stderr, "teacher_fuzz: can't make a directory under /tmp\n");
            return 1;
        }
        work = tmpl;
    }
    std::error_code ec;
    fs::create_directories(work, ec);
    work = fs::absolute(work).string();
    const auto start = std::chrono::steady_clock::now();
    long done = 0, trained = 0;
    for (long run = first; runs == 0 || run < first + runs; ++run) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) break;
        std::seed_seq sq{uint32_t(seed), uint32_t(seed >> 32), uint32_t(run), uint32_t(uint64_t(run) >> 32)};
        teacherfuzz::Random r(sq);
        const teacherfuzz::Inputs in = teacherfuzz::Draw(r, pools);
        const fs::path dir = fs::path(work) / ("run" + std::to_string(run));
        fs::remove_all(dir, ec);
        fs::create_directories(dir / "in", ec);
        if (!WriteFile(dir / "in/separable.map", in.map) || !WriteFile(dir / "in/separable.ptn", in.ptn) ||
            !WriteFile(dir / "in/separable.pbl", in.pbl) || !WriteFile(dir / "run.keys", in.keys)) {
            std::fprintf(stderr, "teacher_fuzz: can't write the inputs in %s\n", dir.c_str());
            return 1;
        }
        // The inputs as drawn, kept apart from the directory the program works in.
        fs::create_directories(dir / "inputs", ec);
        for (const char* name : {"separable.map", "separable.ptn", "separable.pbl"})
            fs::copy_file(dir / "in" / name, dir / "inputs" / name, ec);
        const Outcome o = RunTeacher(teacher, dir, in.heap, timeout);
        const std::string fault = Check(o, dir, in);
        ++done;
        if (fault.empty()) {
            trained += Trained(dir);
            fs::remove_all(dir, ec);
            continue;
        }
        std::fprintf(stderr, "teacher_fuzz: run %ld of seed %llu failed: %s\n", run, (unsigned long long)seed,
                     fault.c_str());
        const std::string heap = in.heap ? " (--heap " + std::to_string(in.heap) + ")" : "";
        std::fprintf(stderr, "  inputs: %s %s %s\n  keys: %s%s\n  screen log: %s\n  after the run: %s\n",
                     (dir / "inputs/separable.map").c_str(), (dir / "inputs/separable.ptn").c_str(),
                     (dir / "inputs/separable.pbl").c_str(), (dir / "run.keys").c_str(), heap.c_str(),
                     (dir / "screen.log").c_str(), (dir / "in").c_str());
        std::fprintf(stderr, "  again: %s --teacher %s --seeds", argv[0], Quoted(teacher).c_str());
        for (const auto& s : seeds) std::fprintf(stderr, " %s", Quoted(s).c_str());
        std::fprintf(stderr, " --seed %llu --first %ld --runs 1 --work %s\n", (unsigned long long)seed, run,
                     Quoted(work + "/again").c_str());
        return 1;
    }
    std::printf("teacher_fuzz: %ld runs of seed %llu, %ld reached training, no failure\n", done,
                (unsigned long long)seed, trained);
    fs::remove(work, ec);  // when empty
    return 0;
}
