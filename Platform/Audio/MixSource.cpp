/*
 * Serves sound bytes either from memory or from a file reached through open, close, read and seek
 * callbacks, and supplies default callbacks built on FileAccessor. Both kinds of source keep a
 * window, given by m_Offset and m_Length, and a position counted from the window's start, so
 * callers deal in positions from 0 to Size(). A read that runs into the window's end hands over
 * what is left and answers VORLAMIX_ERR_FILE_EOF. OpenWindow cuts a smaller window with a position
 * of its own, and the DataSource helpers build patient and all-or-nothing reads on top of Read.
 */
#include "Platform/Audio/MixSource.h"

#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cstring>

namespace VorlaMix
{
namespace
{
// The accessor becomes the opaque handle that the other three callbacks cast back, and
// DefaultClose is what frees it. A failure after the allocation has to delete it here, because the
// caller receives no handle to close.
VORLAMIX_RESULT DefaultOpen(const char* name, int, unsigned int* filesize, void** handle, void** userdata)
{
    if (name == nullptr || filesize == nullptr || handle == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    auto* accessor = KitNew<FileAccessor>(VORLAMIX_MEMORY_STREAM_FILE);
    if (accessor == nullptr)
    {
        return VORLAMIX_ERR_MEMORY;
    }
    const FileString path = PathToAbsolutePath(name);
    FileSystemEntry entry(path.c_str());
    if (!entry.Exists() || entry.IsDirectory() || !accessor->Open(entry, kFileReadMode))
    {
        KitDelete(accessor, VORLAMIX_MEMORY_STREAM_FILE);
        return VORLAMIX_ERR_FILE_NOTFOUND;
    }
    // The callback reports sizes in 32 bits, so a larger file is cut to UINT32_MAX rather than
    // wrapped: 4294967396 bytes would otherwise be reported as 100.
    const uint64_t size = accessor->Size();
    *filesize = static_cast<unsigned int>(std::min<uint64_t>(size, UINT32_MAX));
    *handle = accessor;
    if (userdata != nullptr)
    {
        *userdata = nullptr;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DefaultClose(void* handle, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_INVALID_FILEHANDLE;
    }
    auto* accessor = static_cast<FileAccessor*>(handle);
    // The result is kept in a local because the accessor is deleted whether or not the close
    // worked, and the handle is dead either way.
    const bool closed = accessor->Close();
    KitDelete(accessor, VORLAMIX_MEMORY_STREAM_FILE);
    return closed ? VORLAMIX_OK : VORLAMIX_ERR_FILE_BAD;
}

VORLAMIX_RESULT DefaultRead(void* handle, void* buffer, unsigned int size, unsigned int* got, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_INVALID_FILEHANDLE;
    }
    uint64_t read = 0;
    const bool ok = static_cast<FileAccessor*>(handle)->Read(size, buffer, &read);
    *got = static_cast<unsigned int>(read);
    if (!ok)
    {
        return VORLAMIX_ERR_FILE_BAD;
    }
    // A read that succeeds but comes up short means the end of the file: 300 bytes for a request
    // of 512 answers EOF, with the 300 bytes valid in the buffer.
    return read < size ? VORLAMIX_ERR_FILE_EOF : VORLAMIX_OK;
}

VORLAMIX_RESULT DefaultSeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_INVALID_FILEHANDLE;
    }
    return static_cast<FileAccessor*>(handle)->Seek(position, 0) ? VORLAMIX_OK : VORLAMIX_ERR_FILE_BAD;
}
} // namespace

FileCallbacks DefaultFileCallbacks()
{
    return FileCallbacks{&DefaultOpen, &DefaultClose, &DefaultRead, &DefaultSeek};
}

// The count decides, not the result alone: EOF is accepted when every byte arrived, and
// VORLAMIX_OK with too few bytes is still a failure.
bool DataSource::ReadExact(void* buffer, uint32_t size)
{
    uint32_t got = 0;
    const VORLAMIX_RESULT result = ReadPatiently(buffer, size, &got);
    return (result == VORLAMIX_OK || result == VORLAMIX_ERR_FILE_EOF) && got == size;
}

VORLAMIX_RESULT DataSource::ReadPatiently(void* buffer, uint32_t size, uint32_t* got)
{
    *got = 0;
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        uint32_t read = 0;
        // Each round resumes behind what has already arrived. If 100 bytes are wanted and the
        // first round brings 40 with "not ready", the second asks for 60 at buffer + 40. A result
        // other than "not ready" ends the loop at once, even with a short count, so callers must
        // look at *got.
        const VORLAMIX_RESULT result = Read(static_cast<uint8_t*>(buffer) + *got, size - *got, &read);
        *got += read;
        if (result != VORLAMIX_ERR_NOTREADY)
        {
            return result;
        }
        if (*got == size)
        {
            return VORLAMIX_OK;
        }
        ThreadSleep(0.002);
    }
    return VORLAMIX_ERR_FILE_BAD;
}

MemorySource::MemorySource(std::shared_ptr<const KitBytes> bytes, uint64_t offset, uint64_t length)
    : m_Bytes(std::move(bytes))
{
    // The offset is clamped first and the length against what remains, so the sum cannot overflow
    // or pass the end. Over 100 bytes, offset 90 with length 50 gives a 10-byte window, and offset
    // 120 gives an empty one.
    const uint64_t total = m_Bytes->size();
    m_Offset = std::min(offset, total);
    m_Length = std::min(length, total - m_Offset);
}

VORLAMIX_RESULT MemorySource::Read(void* buffer, uint32_t size, uint32_t* got)
{
    const uint64_t left = m_Length - std::min(m_Position, m_Length);
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(left, size));
    if (count > 0)
    {
        std::memcpy(buffer, m_Bytes->data() + m_Offset + m_Position, count);
    }
    m_Position += count;
    *got = count;
    return count < size ? VORLAMIX_ERR_FILE_EOF : VORLAMIX_OK;
}

VORLAMIX_RESULT MemorySource::Seek(uint64_t position)
{
    // The end itself is a valid position; a read from there delivers nothing and answers EOF.
    if (position > m_Length)
    {
        return VORLAMIX_ERR_FILE_COULDNOTSEEK;
    }
    m_Position = position;
    return VORLAMIX_OK;
}

std::unique_ptr<DataSource> MemorySource::OpenWindow(uint64_t offset, uint64_t length, VORLAMIX_RESULT* result)
{
    *result = VORLAMIX_OK;
    if (offset > m_Length)
    {
        *result = VORLAMIX_ERR_FORMAT;
        return nullptr;
    }
    // The new window shares ownership of the bytes, so it stays usable after this source is gone.
    // Offsets add up: offset 20 inside a window that starts at 100 begins at byte 120.
    return std::make_unique<MemorySource>(m_Bytes, m_Offset + offset, std::min(length, m_Length - offset));
}

CallbackSource::~CallbackSource()
{
    if (m_Callbacks.close != nullptr)
    {
        m_Callbacks.close(m_Handle, m_UserData);
    }
}

std::unique_ptr<DataSource> CallbackSource::Open(const FileCallbacks& callbacks, const char* name, uint64_t offset,
                                                 uint64_t length, VORLAMIX_RESULT* result)
{
    if (callbacks.open == nullptr || callbacks.read == nullptr)
    {
        *result = VORLAMIX_ERR_INVALID_PARAM;
        return nullptr;
    }
    unsigned int fileSize = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    *result = callbacks.open(name, 0, &fileSize, &handle, &userData);
    if (*result != VORLAMIX_OK)
    {
        return nullptr;
    }
    // From here on the source owns the handle, so the early return for a bad offset closes the
    // file through the destructor.
    std::unique_ptr<CallbackSource> source(new CallbackSource());
    source->m_Callbacks = callbacks;
    source->m_Name = name;
    source->m_Handle = handle;
    source->m_UserData = userData;
    if (offset > fileSize)
    {
        *result = VORLAMIX_ERR_FORMAT;
        return nullptr;
    }
    source->m_Offset = offset;
    source->m_Length = std::min<uint64_t>(length, fileSize - offset);
    return source;
}

VORLAMIX_RESULT CallbackSource::Read(void* buffer, uint32_t size, uint32_t* got)
{
    *got = 0;
    const uint64_t left = m_Length - std::min(m_Position, m_Length);
    const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(left, size));
    if (wanted == 0)
    {
        return size == 0 ? VORLAMIX_OK : VORLAMIX_ERR_FILE_EOF;
    }
    // The handle is moved only when it is not already where the window's position needs it. Seek
    // just records a number, and the callback runs here, at the next read.
    if (m_FilePosition != m_Offset + m_Position)
    {
        if (m_Callbacks.seek == nullptr)
        {
            return VORLAMIX_ERR_FILE_COULDNOTSEEK;
        }
        const VORLAMIX_RESULT sought =
            m_Callbacks.seek(m_Handle, static_cast<unsigned int>(m_Offset + m_Position), m_UserData);
        if (sought != VORLAMIX_OK)
        {
            // After a failed seek the handle's place is unknown, and this value matches no window
            // position, so the next read has to seek again.
            m_FilePosition = UINT64_MAX;
            return sought;
        }
        m_FilePosition = m_Offset + m_Position;
    }
    unsigned int read = 0;
    VORLAMIX_RESULT result = m_Callbacks.read(m_Handle, buffer, wanted, &read, m_UserData);
    // A callback that claims more than it was asked for is not believed past the request.
    read = std::min(read, wanted);
    m_Position += read;
    m_FilePosition += read;
    *got = read;
    // The comparison is with the caller's size, not the clipped one: with 10 bytes left and 16
    // asked for, a callback that delivers all 10 still ends in EOF.
    if (result == VORLAMIX_OK && read < size)
    {
        result = VORLAMIX_ERR_FILE_EOF;
    }
    return result;
}

VORLAMIX_RESULT CallbackSource::Seek(uint64_t position)
{
    if (position > m_Length)
    {
        return VORLAMIX_ERR_FILE_COULDNOTSEEK;
    }
    m_Position = position;
    return VORLAMIX_OK;
}

std::unique_ptr<DataSource> CallbackSource::OpenWindow(uint64_t offset, uint64_t length, VORLAMIX_RESULT* result)
{
    if (offset > m_Length)
    {
        *result = VORLAMIX_ERR_FORMAT;
        return nullptr;
    }
    // The file is opened a second time, so the new window has its own handle and reads from the
    // two do not disturb each other.
    return Open(m_Callbacks, m_Name, m_Offset + offset, std::min(length, m_Length - offset), result);
}
} // namespace VorlaMix
