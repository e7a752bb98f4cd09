#pragma once

// A scaled millisecond accumulator (the game clock is one).
class Timer {
public:
    Timer() : scale(1.0), totalMsec(0.0), deltaMsec(0.0), paused(false) {}

    void TickMsec(double msec) {
        if (paused) return;
        deltaMsec = msec * scale;
        totalMsec += deltaMsec;
    }

    double scale;
    double totalMsec;
    double deltaMsec;
    bool paused;
};

// Prints how long the enclosing scope took, on standard output.
class ScopedTimer {
public:
    explicit ScopedTimer(const char *name);
    ~ScopedTimer();
    ScopedTimer(const ScopedTimer &) = delete;
    ScopedTimer &operator=(const ScopedTimer &) = delete;

private:
    const char *name;
    double startMsec;
};
