#pragma once

#include <string_view>

// The system's browser behind Application.OpenURL. The windowed shell fills the slot; without an
// opener (headless, tests) addresses are only logged. Only web addresses ever reach an opener.
using UrlOpener = bool (*)(const char* address);

// Null empties the slot.
void SetUrlOpener(UrlOpener opener);
UrlOpener GetUrlOpener();

// The part of an address that may be logged: its query and fragment may carry tokens.
std::string_view LoggableAddress(std::string_view address);

// An "http" or "https" address (the scheme in any case) with something after "//".
bool IsOpenableWebAddress(std::string_view address);

// Starts xdg-open with the address as its one argument (posix_spawnp, never a shell) and does not
// wait for it; false when the process could not start.
bool OpenWithSystemBrowser(const char* address);
