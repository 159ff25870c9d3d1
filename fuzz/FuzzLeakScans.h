#pragma once

#include <vector>

// libFuzzer scans the whole heap for leaks after every input that leaves more memory allocated than
// it freed, and gives up only after a thousand scans of tens of milliseconds each. The records of
// the targets that call this are freed inputs later (by the collector, or by the deferred release of
// what an input destroyed), so nearly every input was scanned: the per-input check is turned off
// from LLVMFuzzerInitialize, ahead of the command line's flags so an explicit -detect_leaks still
// wins. The leak check at exit still runs, and so does the replay of kept inputs in the test suite.
inline void SkipPerInputLeakScans(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char flag[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    args.push_back(nullptr);
    *argc = int(args.size() - 1);
    *argv = args.data();
}
