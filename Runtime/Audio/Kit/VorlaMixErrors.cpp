/*
 * Turns kit result codes into readable text and holds the current KitEntries pointer.
 * VorlaMix_ErrorString answers from a table built once, on its first call, with a row for each
 * code from 0 to kVorlaMixLastResultCode. SetKit stores the pointer that GetKit hands back, null
 * until one is set.
 */
#include "Runtime/Audio/Kit/VorlaMix.h"

#include <array>
#include <cstdio>

namespace
{
struct ResultText
{
    int code;
    const char* text;
};

// The codes this kit answers; the others get a neutral text of their own below.
constexpr ResultText kResultTexts[] = {
    {VORLAMIX_OK, "No errors."},
    {VORLAMIX_ERR_CHANNEL_ALLOC, "Every virtual voice is in use; no channel could be allocated."},
    {VORLAMIX_ERR_FILE_BAD, "A file read, seek or close failed."},
    {VORLAMIX_ERR_FILE_COULDNOTSEEK, "The file cannot seek to the requested position."},
    {VORLAMIX_ERR_FILE_EOF, "The end of the file was reached while reading data."},
    {VORLAMIX_ERR_FILE_NOTFOUND, "The file was not found."},
    {VORLAMIX_ERR_FORMAT, "The data is malformed or in a format this kit does not support."},
    {VORLAMIX_ERR_INITIALIZED, "The system is already initialised; this call must come before init."},
    {VORLAMIX_ERR_INVALID_FILEHANDLE, "The file handle is null."},
    {VORLAMIX_ERR_INVALID_HANDLE, "The handle is null, released or no longer playing."},
    {VORLAMIX_ERR_INVALID_PARAM, "An argument is null or out of its range."},
    {VORLAMIX_ERR_MEMORY, "Not enough memory, or a decoded sound above the kit's size limit."},
    {VORLAMIX_ERR_NET_SOCKET_ERROR, "No profiler connection can be made by this kit."},
    {VORLAMIX_ERR_NOTREADY, "The data or the operation is not ready yet; try again later."},
    {VORLAMIX_ERR_OUTPUT_INIT, "The output device could not be opened."},
    {VORLAMIX_ERR_UNINITIALIZED, "The system is not initialised; call init first."},
    {VORLAMIX_ERR_UNSUPPORTED, "This kit does not support the operation."},
};

using TextTable = std::array<std::array<char, 96>, kVorlaMixLastResultCode + 1>;

// Runs in two passes whose order matters: the first gives each row the neutral text, the second
// overwrites the rows named in kResultTexts. Code 23 ends as "The file was not found.", while 24
// keeps "Result 24: this kit never answers it."
TextTable MakeTextTable()
{
    TextTable table{};
    for (int code = 0; code <= kVorlaMixLastResultCode; ++code)
    {
        std::snprintf(table[code].data(), table[code].size(), "Result %d: this kit never answers it.", code);
    }
    for (const ResultText& entry : kResultTexts)
    {
        // The code indexes the table unchecked, so entries must lie within 0 to 95; a text over 95
        // characters is cut to leave room for the terminator.
        std::snprintf(table[entry.code].data(), table[entry.code].size(), "%s", entry.text);
    }
    return table;
}
} // namespace

const char* VorlaMix_ErrorString(int result)
{
    // Static storage keeps the returned pointers valid until exit; callers must not free them.
    static const TextTable table = MakeTextTable();
    if (result < 0 || result > kVorlaMixLastResultCode)
    {
        return "Unknown error.";
    }
    return table[result].data();
}

namespace VorlaMix
{
namespace
{
const KitEntries* g_Kit = nullptr;
} // namespace

const KitEntries* GetKit()
{
    return g_Kit;
}

void SetKit(const KitEntries* kit)
{
    g_Kit = kit;
}
} // namespace VorlaMix
