#include "Target/desktop/ShellSignals.h"

#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <thread>

namespace {

// Lock-free, so the handler may touch them: whether the game is to end,
// and since when (the monotonic clock, in ms; set before the request).
std::atomic<bool> gTerminationRequested{false};
std::atomic<int64_t> gRequestMs{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
sem_t gSignalled;

int64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void NoteRequestTime() { gRequestMs = NowMs(); }

void OnTerminationSignal(int) {
    const int saved = errno;
    if (!gTerminationRequested) NoteRequestTime();
    gTerminationRequested = true;
    sem_post(&gSignalled);
    errno = saved;
}

// The last word: a game that a step keeps from ending (the shells end it
// sooner when they can) is ended here, kShellEndWithinMs after the signal,
// which leaves the system the rest of the second to take the process down.
void EndWhenOverdue() {
    while (sem_wait(&gSignalled) != 0 && errno == EINTR) {
    }
    const int64_t dueMs = gRequestMs + kShellEndWithinMs;
    timespec due;
    due.tv_sec = time_t(dueMs / 1000);
    due.tv_nsec = long(dueMs % 1000) * 1000000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
    static const char kLine[] = "ERROR: the game did not end within a second of being told to; it ends now\n";
    if (write(STDERR_FILENO, kLine, sizeof kLine - 1) < 0) {
    }
    _exit(0);
}

}  // namespace

void InstallShellTerminationSignals() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        sem_init(&gSignalled, 0, 0);
        std::thread(EndWhenOverdue).detach();
    }
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // The handler goes after the first signal: a second one takes the default.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool ShellTerminationRequested() { return gTerminationRequested; }

void RequestShellTermination(bool requested) {
    if (requested && !gTerminationRequested) NoteRequestTime();
    gTerminationRequested = requested;
}

long ShellMsSinceTerminationRequest() { return gTerminationRequested ? long(NowMs() - gRequestMs) : -1; }
