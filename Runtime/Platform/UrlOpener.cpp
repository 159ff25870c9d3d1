#include "Runtime/Platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <vector>

extern char** environ;

namespace
{
std::atomic<UrlOpener> g_Opener{nullptr};
std::mutex g_LaunchersMutex;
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

bool OpenWithSystemBrowser(const char* address)
{
    if (address == nullptr || !IsOpenableWebAddress(address))
    {
        return false;
    }
    // Launchers that ended since the last call are reaped without waiting; none is waited for.
    std::lock_guard lock(g_LaunchersMutex);
    std::erase_if(g_Launchers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    char program[] = "xdg-open";
    char* const argv[] = {program, const_cast<char*>(address), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
    {
        return false;
    }
    g_Launchers.push_back(child);
    return true;
}
