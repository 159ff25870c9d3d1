#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

// System.IO.Stream with System.IO.MemoryStream and System.IO.FileStream, and System.IO.TextReader
// with System.IO.StringReader: the byte and text sources the XML serializer reads and writes. A
// closed stream refuses reads and writes with System.ObjectDisposedException's stand-in, the
// invalid-operation exception; closing twice is harmless.
namespace Managed
{
enum class FileMode : int32_t
{
    CreateNew = 1,
    Create = 2,
    Open = 3,
    OpenOrCreate = 4,
    Truncate = 5,
    Append = 6,
};

struct Stream : Object
{
    enum Kind : int32_t
    {
        kMemory = 1,
        kFile = 2,
    };

    int32_t m_Kind;
    bool m_Closed;

    // Up to `count` bytes into buffer[offset ...]; 0 at the end.
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
    void Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
    void Close();

    void Dispose() { Close(); }

    int64_t get_Length();
    int64_t get_Position();
    void set_Position(int64_t value);

    // Native forms of the two above: raise as they do.
    void WriteBytes(const void* data, size_t size);
    // The bytes from the position to the end, at most `limit` + 1 of them (so a caller can tell that
    // the stream held more than its limit).
    std::string ReadToEnd(size_t limit);
};

struct MemoryStream : Stream
{
    ArrayOf<uint8_t>* m_Buffer;
    int32_t m_Length;
    int32_t m_Position;

    static MemoryStream* New();
    // A stream over a copy of the bytes.
    static MemoryStream* New(ArrayOf<uint8_t>* bytes);

    ArrayOf<uint8_t>* ToArray();
};

struct FileStream : Stream
{
    FILE* m_File;

    // Open reads an existing file; Create makes or empties one for writing. Other modes and failures
    // raise the invalid-operation exception naming the path.
    static FileStream* New(String* path, FileMode mode);
};

struct TextReader : Object
{
};

struct StringReader : TextReader
{
    String* m_Text;
    int32_t m_Position;

    static StringReader* New(String* text);

    // The next character without taking it; -1 at the end.
    int32_t Peek();
    int32_t Read();
    String* ReadToEnd();

    void Close() { m_Text = nullptr; }

    void Dispose() { Close(); }
};
} // namespace Managed
