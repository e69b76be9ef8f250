#include "tools/booktool/sweep/sweep_plan.h"

#include <fstream>
#include <sstream>

namespace booktool {

namespace {

constexpr const char* Title = "# booktool sweep: the trainings of this directory, in the order of results.csv";

}  // namespace

std::string Training::Name() const {
    std::string n = "s";
    n += std::to_string(size);
    n += "-t" + std::to_string(time);
    n += "-c" + characteristic;
    n += "-k" + std::to_string(start);
    return n;
}

std::vector<std::string> Plan::FixedLines() const {
    return {"task " + task, "book " + book, "test " + test, "low " + low, "high " + high,
            "polls " + std::to_string(polls)};
}

std::string PlanPath(const std::string& dir) { return dir + "/plan.txt"; }
std::string ResultsPath(const std::string& dir) { return dir + "/results.csv"; }
std::string RowPath(const std::string& dir, const Training& t) { return dir + "/rows/" + t.Name() + ".csv"; }
std::string MapEntry(const Training& t) { return "maps/" + t.Name() + ".map"; }

std::string PlanText(const Plan& plan) {
    std::string s = std::string(Title) + "\n";
    for (const std::string& l : plan.FixedLines()) s += l + "\n";
    for (const Training& t : plan.trainings)
        s += "training " + std::to_string(t.size) + " " + std::to_string(t.time) + " " + t.characteristic + " " +
             std::to_string(t.start) + "\n";
    return s;
}

bool ReadPlan(const std::string& path, Plan& plan, Failure& failure) {
    std::ifstream in(path);
    if (!in) {
        failure = Failure{path, 1, 1, "cannot be read: no sweep in this directory"};
        return false;
    }
    plan = Plan{};
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank), value = blank == std::string::npos ? "" : line.substr(blank + 1);
        bool ok = !value.empty();
        if (key == "task") plan.task = value;
        else if (key == "book") plan.book = value;
        else if (key == "test") plan.test = value;
        else if (key == "low") plan.low = value;
        else if (key == "high") plan.high = value;
        else if (key == "polls") ok = ok && (std::istringstream(value) >> plan.polls) && plan.polls > 0;
        else if (key == "training") {
            Training t;
            std::istringstream v(value);
            ok = ok && (v >> t.size >> t.time >> t.characteristic >> t.start) && (v >> std::ws).eof();
            plan.trainings.push_back(t);
        } else
            ok = false;
        if (!ok) {
            failure = Failure{path, n, 1, "not a line of a sweep's plan: " + Quote(line)};
            return false;
        }
    }
    if (plan.task.empty() || plan.book.empty() || plan.test.empty() || plan.polls <= 0) {
        failure = Failure{path, n, 1, "the plan lacks its task, books or polls"};
        return false;
    }
    return true;
}

}  // namespace booktool
