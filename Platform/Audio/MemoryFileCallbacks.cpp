/*
 * Serves a MemoryFile's bytes through four file callbacks, which MemoryFileInfo puts into a
 * creation record. Opening turns the name pointer back into the MemoryFile and allocates an
 * OpenFile with its own read position; reads and seeks move that position, and closing frees the
 * OpenFile. The read counter and the not-ready range live in the MemoryFile, so all opens of one
 * file share them.
 */
#include "Platform/Audio/MemoryFileCallbacks.h"

#include "Platform/Audio/MixMemory.h"

#include <algorithm>
#include <cstring>

namespace VorlaMix
{
namespace
{
struct OpenFile : KitObject
{
    OpenFile(MemoryFile* opened)
        : file(opened)
    {
    }

    // Borrowed: closing deletes only the OpenFile, so the MemoryFile must outlive its open
    // handles.
    MemoryFile* file;
    size_t position = 0;
};

VORLAMIX_RESULT MemoryOpen(const char* name, int, unsigned int* filesize, void** handle, void** userdata)
{
    auto* file = reinterpret_cast<MemoryFile*>(const_cast<char*>(name));
    if (file == nullptr)
    {
        return VORLAMIX_ERR_FILE_NOTFOUND;
    }
    auto* open = KitNew<OpenFile>(VORLAMIX_MEMORY_STREAM_FILE, file);
    if (open == nullptr)
    {
        return VORLAMIX_ERR_MEMORY;
    }
    *filesize = unsigned(std::min<size_t>(file->bytes.size(), UINT32_MAX));
    *handle = open;
    *userdata = nullptr;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT MemoryClose(void* handle, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_FILE_BAD;
    }
    KitDelete(static_cast<OpenFile*>(handle), VORLAMIX_MEMORY_STREAM_FILE);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT MemoryRead(void* handle, void* buffer, unsigned int size, unsigned int* got, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_INVALID_FILEHANDLE;
    }
    auto* open = static_cast<OpenFile*>(handle);
    MemoryFile& file = *open->file;
    const int read = ++file.reads;
    // With notReadyFrom 2 and notReadyCount 3, reads 2, 3 and 4 answer "not ready" without moving
    // the position; read 5 carries on from the same byte.
    if (read >= file.notReadyFrom && read < file.notReadyFrom + file.notReadyCount)
    {
        ++file.notReadyAnswers;
        *got = 0;
        return VORLAMIX_ERR_NOTREADY;
    }
    const size_t left = file.bytes.size() - std::min(open->position, file.bytes.size());
    const size_t count = std::min<size_t>(left, size);
    if (count > 0)
    {
        std::memcpy(buffer, file.bytes.data() + open->position, count);
    }
    open->position += count;
    *got = unsigned(count);
    // A short read still delivers what there was: with 10 bytes left and 16 asked for, got is 10
    // and the answer is end of file.
    return count < size ? VORLAMIX_ERR_FILE_EOF : VORLAMIX_OK;
}

VORLAMIX_RESULT MemorySeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_INVALID_FILEHANDLE;
    }
    auto* open = static_cast<OpenFile*>(handle);
    if (position > open->file->bytes.size())
    {
        return VORLAMIX_ERR_FILE_COULDNOTSEEK;
    }
    open->position = position;
    return VORLAMIX_OK;
}
} // namespace

VORLAMIX_CREATESOUNDEXINFO MemoryFileInfo(VORLAMIX_SOUND_TYPE suggested)
{
    VORLAMIX_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.suggestedsoundtype = suggested;
    info.useropen = &MemoryOpen;
    info.userclose = &MemoryClose;
    info.userread = &MemoryRead;
    info.userseek = &MemorySeek;
    return info;
}
} // namespace VorlaMix
