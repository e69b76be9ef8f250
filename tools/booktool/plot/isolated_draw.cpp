/*
 * Runs a drawing function in a forked child, with its pixels in shared memory and its output in a
 * temporary file. The parent waits for it, then either copies the pixels out or builds err from
 * the way the child ended and from what Said reads in that file.
 */
#include "tools/booktool/plot/isolated_draw.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace booktool {

namespace {

// What the child wrote, its lines joined, blank ones left out.
std::string Said(FILE* f) {
    std::string text, line;
    // Parent and child share the file's position, which the child's output has moved to the end.
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (line.find_first_not_of(" \t\r") != std::string::npos) text += (text.empty() ? "" : " / ") + line;
        line.clear();
    }
    // The last line may have ended without a newline.
    if (line.find_first_not_of(" \t\r") != std::string::npos) text += (text.empty() ? "" : " / ") + line;
    return text.size() > 400 ? text.substr(0, 400) + "..." : text;
}

}  // namespace

bool DrawIsolated(int width, int height, const std::function<int(uint8_t* rgb)>& draw, std::vector<uint8_t>& rgb,
                  std::string& err) {
    const size_t size = size_t(width) * size_t(height) * 3;
    void* shared = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    FILE* said = std::tmpfile();
    if (shared == MAP_FAILED || !said) {
        err = std::string("cannot prepare the drawing: ") + std::strerror(errno);
        if (shared != MAP_FAILED) munmap(shared, size);
        if (said) std::fclose(said);
        return false;
    }
    std::memset(shared, 0xFF, size);
    // Text still buffered at the fork would exist in both processes and be written twice, once
    // into the child's messages.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int none = open("/dev/null", O_RDONLY);
        if (none < 0 || dup2(none, 0) < 0 || dup2(fileno(said), 1) < 0 || dup2(fileno(said), 2) < 0) _exit(125);
        const int status = draw(static_cast<uint8_t*>(shared));
        // _exit does not flush the streams, and unflushed messages would be missing from err.
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);  // no exit handlers: they belong to booktool
    }
    int ws = 0;
    pid_t got = -1;
    // A signal can interrupt the wait while the child still runs, so it is repeated.
    if (pid > 0) do
            got = waitpid(pid, &ws, 0);
        while (got < 0 && errno == EINTR);
    bool ok = false;
    if (pid < 0 || got != pid) err = std::string("cannot start the drawing: ") + std::strerror(errno);
    else if (WIFEXITED(ws) && WEXITSTATUS(ws) == 0) ok = true;
    else {
        const std::string text = Said(said);
        err = "the drawing failed";
        if (WIFSIGNALED(ws)) err += " (signal " + std::to_string(WTERMSIG(ws)) + ")";
        if (!text.empty()) err += ": " + text;
    }
    // On failure rgb is left as it was.
    if (ok) rgb.assign(static_cast<uint8_t*>(shared), static_cast<uint8_t*>(shared) + size);
    munmap(shared, size);
    std::fclose(said);
    return ok;
}

}  // namespace booktool
