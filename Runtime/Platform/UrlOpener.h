#pragma once

#include <string>
#include <string_view>

// The system's browser behind Application.OpenURL. The windowed shell fills the slot; without an
// opener (headless, tests) addresses are only logged. Only web addresses ever reach an opener.
using UrlOpener = bool (*)(const char* address);

// Null empties the slot.
void SetUrlOpener(UrlOpener opener);
UrlOpener GetUrlOpener();

// The program OpenWithSystemBrowser starts, found on the PATH unless it names a path; null or empty
// restores "xdg-open".
void SetUrlOpenerProgram(const char* program);
std::string GetUrlOpenerProgram();

// The part of an address that may be logged: its query and fragment may carry tokens.
std::string_view LoggableAddress(std::string_view address);

// An "http" or "https" address (the scheme in any case) with something after "//", and no control
// character or space anywhere.
bool IsOpenableWebAddress(std::string_view address);

// Hands a web address to the opener in the slot. Anything else is refused with an error; without an
// opener the address is only logged. Logs show the address without its query.
void OpenExternalURL(std::string_view address);

// Starts the opener program with the address as its one argument (posix_spawnp, never a shell) and
// does not wait for it; false when the process could not start.
bool OpenWithSystemBrowser(const char* address);
// Waits for every opener program started and not yet reaped, so a test sees what it did.
void WaitForUrlOpeners();
