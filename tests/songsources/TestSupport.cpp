/*
 * Starts child programs with fork and execv and ends them with SIGKILL. With captureOutput, a
 * close-on-exec pipe carries the child's stdout, and ReadLine cuts the buffered bytes into lines.
 * RunProgram starts a program and waits for its exit code. SpinUntil runs the default GLib main
 * context, waking every 20 ms to check the deadline.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace zt::host::test {

ChildProcess::ChildProcess(std::vector<std::string> argv, bool captureOutput) {
    int pipeEnds[2] = {-1, -1};
    // If the pipe cannot be made, pid_ stays -1 and started() is false.
    if (captureOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    // The parent's pid is read before fork, so the child can tell whether it was orphaned before
    // prctl took effect.
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The child dies with the test process, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl would never send the death signal, so the child exits at
        // once instead.
        if (getppid() != parent) _exit(127);
        // dup2 gives the copy on fd 1 no close-on-exec flag, so stdout survives execv while the
        // original pipe ends close.
        if (captureOutput) dup2(pipeEnds[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (auto& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path. If exec fails the child exits with
        // 127, which Wait reports.
        execv(args[0], args.data());
        _exit(127);
    }
    if (captureOutput) {
        // The parent closes its write end, so read returns 0 once the child has exited.
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
}

ChildProcess::~ChildProcess() {
    Kill();
    if (output_ >= 0) close(output_);
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int ChildProcess::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (output_ >= 0) {
        if (size_t end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd wait{output_, POLLIN, 0};
        // On a poll timeout or an interrupted poll the loop runs again and the deadline is checked
        // anew.
        if (poll(&wait, 1, int(left.count())) <= 0) continue;
        char chunk[512];
        ssize_t got = read(output_, chunk, sizeof chunk);
        // End of file or a read error ends the read; a partial line with no '\n' stays in
        // buffered_.
        if (got <= 0) return std::nullopt;
        buffered_.append(chunk, size_t(got));
    }
    return std::nullopt;
}

bool RunProgram(std::vector<std::string> argv) {
    ChildProcess child(std::move(argv));
    // Returns false when fork failed, when the program exited with a nonzero code, or when it died
    // by a signal (Wait gives -1).
    return child.started() && child.Wait() == 0;
}

bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // A tick wakes the loop so the deadline is seen even when nothing happens.
    guint tick = g_timeout_add(
        20, [](gpointer) { return int(G_SOURCE_CONTINUE); }, nullptr);
    // done is asked before any iteration, so a condition already met costs no waiting.
    bool met = done();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        // A blocking iteration; the 20 ms tick makes sure it returns even when no other source
        // fires.
        g_main_context_iteration(nullptr, true);
        met = done();
    }
    g_source_remove(tick);
    return met;
}

} // namespace zt::host::test
