/*
 * Checks a web address and passes it to whichever opener function sits in the slot, and supplies
 * one such opener that starts a separate program. OpenExternalURL is the checked way in: it
 * refuses, logs or hands over the address and reports the result only through the log.
 * OpenWithSystemBrowser repeats the check because it can be called directly. It records every
 * process it starts, so that later calls or WaitForUrlOpeners can reap them. The slot is atomic,
 * while one mutex covers the program name and the process list.
 */
#include "Runtime/Platform/UrlOpener.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <vector>

extern char** environ;

namespace
{
constexpr const char* kDefaultOpenerProgram = "xdg-open";

std::atomic<UrlOpener> g_Opener{nullptr};
// Guards the program and the launchers.
std::mutex g_LaunchersMutex;
std::string g_OpenerProgram = kDefaultOpenerProgram;
// Processes started and not yet reaped. An ended child stays in the process table until waitpid
// collects it.
std::vector<pid_t> g_Launchers;

bool StartsWithScheme(std::string_view address, std::string_view scheme)
{
    if (address.size() <= scheme.size() + 3)
    {
        return false;
    }
    for (size_t i = 0; i < scheme.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
        {
            return false;
        }
    }
    return address.substr(scheme.size(), 3) == "://";
}
} // namespace

std::string_view LoggableAddress(std::string_view address)
{
    return address.substr(0, std::min(address.find_first_of("?#"), address.size()));
}

void SetUrlOpener(UrlOpener opener)
{
    g_Opener.store(opener);
}

UrlOpener GetUrlOpener()
{
    return g_Opener.load();
}

void SetUrlOpenerProgram(const char* program)
{
    std::lock_guard lock(g_LaunchersMutex);
    g_OpenerProgram = program != nullptr && *program != '\0' ? program : kDefaultOpenerProgram;
}

std::string GetUrlOpenerProgram()
{
    std::lock_guard lock(g_LaunchersMutex);
    return g_OpenerProgram;
}

bool IsOpenableWebAddress(std::string_view address)
{
    for (char c : address)
    {
        // Control characters and spaces never belong in an address handed to another program.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
        {
            return false;
        }
    }
    return StartsWithScheme(address, "http") || StartsWithScheme(address, "https");
}

void OpenExternalURL(std::string_view address)
{
    const std::string shown(LoggableAddress(address));
    // The whole text is checked, so a zero character inside a script string is refused rather than
    // cutting the address short.
    if (!IsOpenableWebAddress(address))
    {
        ErrorString(("OpenURL refused an address that is not a web address: " + shown).c_str());
        return;
    }
    // Loaded once, so the pointer tested is the pointer called even if another thread changes the
    // slot in between.
    const UrlOpener opener = GetUrlOpener();
    if (opener == nullptr)
    {
        LogString(("OpenURL: no browser on this platform: " + shown).c_str());
        return;
    }
    LogString(("OpenURL: opening " + shown).c_str());
    // A string_view need not end in a zero character, and the opener takes a C string.
    const std::string terminated(address);
    if (!opener(terminated.c_str()))
    {
        ErrorString(("OpenURL could not start the browser for " + shown).c_str());
    }
}

bool OpenWithSystemBrowser(const char* address)
{
    if (address == nullptr || !IsOpenableWebAddress(address))
    {
        return false;
    }
    // Launchers that ended since the last call are reaped without waiting; none is waited for.
    std::lock_guard lock(g_LaunchersMutex);
    // waitpid gives 0 while the child still runs. Its pid (now reaped) or -1 (nothing to wait for)
    // both drop the entry.
    std::erase_if(g_Launchers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    std::string program = g_OpenerProgram;
    // argv wants mutable strings, hence the local copy of the program name; posix_spawnp does not
    // write to the arguments.
    char* const argv[] = {program.data(), const_cast<char*>(address), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    {
        return false;
    }
    g_Launchers.push_back(child);
    return true;
}

void WaitForUrlOpeners()
{
    std::lock_guard lock(g_LaunchersMutex);
    for (pid_t pid : g_Launchers)
    {
        // A signal can interrupt the wait, which is then repeated; any other error gives up on
        // that pid. The mutex is held throughout, so OpenWithSystemBrowser blocks until the
        // launchers have ended.
        while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR)
        {
        }
    }
    g_Launchers.clear();
}
