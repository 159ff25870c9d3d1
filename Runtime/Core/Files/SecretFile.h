#pragma once

#include <string>

// Reads a secret (a key, a shared text) from the file a setting names. Only a regular file of the
// running user that no group or other user may read or write is read, never through a link, and at
// most 4 KiB of it; one trailing line end is dropped. Anything else is refused with one warning that
// names the setting and the reason, never the file's content. The secret is never logged.
bool ReadSecretFile(const char* path, const char* settingName, std::string& secret);
