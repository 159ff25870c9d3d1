#pragma once

// Guards a loop that waits on the kit: made before the loop starts, checked at each step. When more
// than 15 seconds have passed it prints and logs "Stuck in loop at <file> line <line>" and ends the
// program with status 1. Tests replace the clock and the exit.
class StuckLoopGuard
{
public:
    using Clock = double (*)();
    using Exit = void (*)(int status);

    static constexpr double kLimitSeconds = 15.0;

    StuckLoopGuard(const char* file, int line);

    void Check() const;

    // Null restores the default: GetTimeSinceStartup, and an exit with the status.
    static void SetClock(Clock clock);
    static void SetExit(Exit exit);

private:
    const char* m_File;
    int m_Line;
    double m_Start;
};

#define STUCK_LOOP_GUARD(name) const StuckLoopGuard name(__FILE__, __LINE__)
