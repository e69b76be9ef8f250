// Runs the probe program in a directory of its own and collects what it
// leaves: exit status, standard output and error, files.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ProbeRun {
    int status = -1;  // exit status, or -1 when it did not exit
    std::string out, err;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Starts the program in dir with args and extra environment ("NAME=VALUE";
// a bare name removes the variable), its output in stdout.txt and
// stderr.txt there; returns its pid.
inline pid_t StartProgram(const char* program, const std::string& dir, const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    return pid;
}

// The probe, started so.
inline pid_t StartProbe(const std::string& dir, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}) {
    return StartProgram(PROBE_PATH, dir, args, env);
}

// Waits for pid (unless it is 0 or less: already waited for) and collects.
inline ProbeRun FinishProbe(const std::string& dir, pid_t pid) {
    ProbeRun r;
    int st = 0;
    if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    r.out = Slurp(dir + "/stdout.txt");
    r.err = Slurp(dir + "/stderr.txt");
    return r;
}

inline ProbeRun RunProbe(const std::string& dir, const std::vector<std::string>& args) {
    return FinishProbe(dir, StartProbe(dir, args));
}
