/*
 * Implements byte streams over memory or a C file, and a reader over a string, for managed and
 * native callers alike. There is no virtual dispatch: constructors store a kind in the object, and
 * the shared stream methods test it before casting to the memory or file layout. Managed reads and
 * writes check the array range first, then go through the same helpers that native callers reach
 * directly. The static New functions allocate an object and run the same construct function that
 * is registered as the managed constructor. A memory stream keeps its own position and length,
 * while a file stream leaves the position to its FILE.
 */
#include "Platform/Managed/Streams.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace Managed
{
namespace
{
constexpr const char* kStreamsImage = "mscorlib.dll";

void CheckOpen(const Stream& stream)
{
    if (stream.m_Closed)
    {
        Raise(GetCorlib().invalidOperation, "Cannot access a closed Stream.");
    }
}

// The order matters: negative values are refused before the subtraction, which then cannot
// overflow as offset + count could. For a buffer of 10 and count 4, offset 6 passes and 7 is
// refused.
void CheckRange(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    if (buffer == nullptr)
    {
        RaiseArgumentNull("buffer");
    }
    if (offset < 0 || count < 0 || offset > buffer->Length() - count)
    {
        Raise(GetCorlib().argumentOutOfRange, "Offset and count do not fit the buffer.");
    }
}

// Grows the memory stream's buffer to hold at least `needed` bytes, doubling.
void Reserve(MemoryStream& stream, int64_t needed)
{
    // The sizes are 64-bit up to here; past this check they fit the 32-bit array length.
    if (needed > std::numeric_limits<int32_t>::max())
    {
        Raise(GetCorlib().outOfMemory, "A memory stream cannot grow past 2 GiB.");
    }
    const int32_t capacity = stream.m_Buffer != nullptr ? stream.m_Buffer->Length() : 0;
    if (needed <= capacity)
    {
        return;
    }
    // Starts at 256 bytes. From a capacity of 256, needing 257 gives 512, while needing 1000 gives
    // exactly 1000 because doubling is not enough. The final clamp keeps a doubled capacity within
    // the array length type.
    int64_t grown = std::max<int64_t>(256, int64_t(capacity) * 2);
    grown = std::min<int64_t>(std::max(grown, needed), std::numeric_limits<int32_t>::max());
    auto* buffer = reinterpret_cast<ArrayOf<uint8_t>*>(NewArray(GetCorlib().byte, int32_t(grown)));
    if (buffer == nullptr)
    {
        Raise(GetCorlib().outOfMemory, "The memory stream could not grow.");
    }
    // Only the first m_Length bytes are content. The new buffer is stored after the copy, so a
    // failed allocation leaves the stream as it was.
    if (stream.m_Buffer != nullptr && stream.m_Length > 0)
    {
        std::memcpy(buffer->Elements(), stream.m_Buffer->Elements(), size_t(stream.m_Length));
    }
    stream.m_Buffer = buffer;
}

// The one read path for both kinds. It may return fewer bytes than asked, and 0 means that nothing
// more came.
size_t ReadSome(Stream& stream, void* out, size_t count)
{
    CheckOpen(stream);
    if (stream.m_Kind == Stream::kMemory)
    {
        auto& memory = static_cast<MemoryStream&>(stream);
        // The position may have been set past the end: length 10 and position 15 give -5, clamped
        // to 0. With position 8 and count 4, two bytes are taken. When nothing is available the
        // buffer, which may be null, is not touched.
        const int64_t available = std::max<int64_t>(0, int64_t(memory.m_Length) - memory.m_Position);
        const size_t taken = size_t(std::min<int64_t>(available, int64_t(count)));
        if (taken > 0)
        {
            std::memcpy(out, memory.m_Buffer->Elements() + memory.m_Position, taken);
            memory.m_Position += int32_t(taken);
        }
        return taken;
    }
    auto& file = static_cast<FileStream&>(stream);
    return file.m_File != nullptr ? std::fread(out, 1, count, file.m_File) : 0;
}

// Closes the file of a stream that was dropped without Close. Close clears m_File too, so the same
// FILE is never closed twice.
void FinalizeFileStream(Object* object)
{
    auto* file = reinterpret_cast<FileStream*>(object);
    if (file->m_File != nullptr)
    {
        std::fclose(file->m_File);
        file->m_File = nullptr;
    }
}

// The kind has to be set before any use, because the shared methods treat whatever is not kMemory
// as a FileStream. The buffer is first allocated by Reserve on writing.
void ConstructMemory(MemoryStream* self)
{
    self->m_Kind = Stream::kMemory;
}

void ConstructMemoryFrom(MemoryStream* self, ArrayOf<uint8_t>* bytes)
{
    self->m_Kind = Stream::kMemory;
    if (bytes == nullptr)
    {
        RaiseArgumentNull("buffer");
    }
    // May allocate more than the content: three bytes get a 256-byte buffer. For an empty array it
    // allocates nothing and m_Buffer stays null, hence the length test before the copy.
    Reserve(*self, bytes->Length());
    if (bytes->Length() > 0)
    {
        std::memcpy(self->m_Buffer->Elements(), bytes->Elements(), size_t(bytes->Length()));
    }
    // Set last, because Reserve copies m_Length bytes out of the old buffer. The position is not
    // advanced, so reading begins with the first copied byte.
    self->m_Length = bytes->Length();
}

// A missing folder on the way is told apart from a missing file, as the class library's callers expect.
[[noreturn]] void RaiseNotFound(const std::string& name, FileMode mode)
{
    // For "data/a.xml" opened for reading, an existing "data" folder means the file is missing;
    // otherwise the folder is. A bare "a.xml" has an empty parent and counts as being in an
    // existing folder. Create makes its own file, so there the folder is blamed.
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    std::error_code ignored;
    // The error_code overload keeps a failed lookup from throwing a C++ exception; it just reads
    // as no folder.
    const bool folderExists = folder.empty() || std::filesystem::is_directory(folder, ignored);
    const bool fileMissing = mode == FileMode::Open && folderExists;
    const char* className = fileMissing ? "FileNotFoundException" : "DirectoryNotFoundException";
    const std::string message =
        fileMissing ? "Could not find file '" + name + "'." : "Could not find a part of the path '" + name + "'.";
    // Looked up by name; if no image has the class, the invalid-operation exception carries the
    // same message.
    Class* klass = FindClassInAnyImage("System.IO", className);
    Raise(klass != nullptr ? klass : GetCorlib().invalidOperation, message.c_str());
}

void OpenFile(FileStream* self, String* path, FileMode mode)
{
    self->m_Kind = Stream::kFile;
    if (path == nullptr)
    {
        RaiseArgumentNull("path");
    }
    const std::string name = ToUtf8(path);
    // The mode is settled before the file system is touched, so an unsupported one neither creates
    // nor empties a file. "wb" discards existing content.
    const char* how = mode == FileMode::Open ? "rb" : mode == FileMode::Create ? "wb" : nullptr;
    if (how == nullptr)
    {
        Raise(GetCorlib().notSupported, "Only FileMode.Open and FileMode.Create are supported.");
    }
    self->m_File = std::fopen(name.c_str(), how);
    if (self->m_File == nullptr)
    {
        // Saved at once, since later library calls may overwrite errno. ENOTDIR means that a part
        // of the path before the last is not a folder.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
        {
            RaiseNotFound(name, mode);
        }
        Raise(GetCorlib().invalidOperation, ("Could not open the file \"" + name + "\".").c_str());
    }
}

// Null must be refused here because a null m_Text is how the reader marks itself closed.
void ConstructStringReader(StringReader* self, String* text)
{
    if (text == nullptr)
    {
        RaiseArgumentNull("s");
    }
    self->m_Text = text;
}

// These registrations run during static initialisation, top to bottom within this file, so the
// base class comes before the classes that name it as parent. WriteBytes and ReadToEnd are left
// out and remain native only.
Class* const s_Stream = ClassBuilder<Stream>(kStreamsImage, "System.IO", "Stream")
                            .Abstract()
                            .Method<&Stream::Read>("Read")
                            .Method<&Stream::Write>("Write")
                            .Method<&Stream::Close>("Close")
                            .Method<&Stream::Dispose>("Dispose")
                            .Method<&Stream::get_Length>("get_Length")
                            .Method<&Stream::get_Position>("get_Position")
                            .Method<&Stream::set_Position>("set_Position")
                            .Register();

Class* const s_MemoryStream = ClassBuilder<MemoryStream>(kStreamsImage, "System.IO", "MemoryStream")
                                  .Parent<Stream>()
                                  .Field<&MemoryStream::m_Buffer>("_buffer", kFieldPrivate)
                                  .Constructor<&ConstructMemory>()
                                  .Constructor<&ConstructMemoryFrom>()
                                  .Method<&MemoryStream::ToArray>("ToArray")
                                  .Register();

// The literal fields below point into this array, so it needs static storage. Its order follows
// the fields, not the numeric values: index 0 holds CreateNew, which is 1.
FileMode s_FileModes[] = {FileMode::CreateNew,    FileMode::Create,   FileMode::Open,
                          FileMode::OpenOrCreate, FileMode::Truncate, FileMode::Append};

Class* const s_FileMode = ClassBuilder<FileMode>(kStreamsImage, "System.IO", "FileMode")
                              .StaticField<FileMode>("CreateNew", &s_FileModes[0], kFieldPublic | kFieldLiteral)
                              .StaticField<FileMode>("Create", &s_FileModes[1], kFieldPublic | kFieldLiteral)
                              .StaticField<FileMode>("Open", &s_FileModes[2], kFieldPublic | kFieldLiteral)
                              .StaticField<FileMode>("OpenOrCreate", &s_FileModes[3], kFieldPublic | kFieldLiteral)
                              .StaticField<FileMode>("Truncate", &s_FileModes[4], kFieldPublic | kFieldLiteral)
                              .StaticField<FileMode>("Append", &s_FileModes[5], kFieldPublic | kFieldLiteral)
                              .Register();

Class* const s_FileStream = ClassBuilder<FileStream>(kStreamsImage, "System.IO", "FileStream")
                                .Parent<Stream>()
                                .Constructor<&OpenFile>()
                                .Finalizer(&FinalizeFileStream)
                                .Register();

Class* const s_TextReader = ClassBuilder<TextReader>(kStreamsImage, "System.IO", "TextReader").Abstract().Register();

Class* const s_StringReader = ClassBuilder<StringReader>(kStreamsImage, "System.IO", "StringReader")
                                  .Parent<TextReader>()
                                  .Field<&StringReader::m_Text>("_s", kFieldPrivate)
                                  .Constructor<&ConstructStringReader>()
                                  .Method<&StringReader::Peek>("Peek")
                                  .Method<&StringReader::Read>("Read")
                                  .Method<&StringReader::ReadToEnd>("ReadToEnd")
                                  .Method<&StringReader::Close>("Close")
                                  .Method<&StringReader::Dispose>("Dispose")
                                  .Register();
} // namespace

// Arguments are checked before the closed state, so a bad range on a closed stream is reported as
// a range error. A count of 0 also returns 0, which a caller cannot tell from the end.
int32_t Stream::Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    return int32_t(ReadSome(*this, buffer->Elements() + offset, size_t(count)));
}

void Stream::Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    WriteBytes(buffer->Elements() + offset, size_t(count));
}

void Stream::WriteBytes(const void* data, size_t size)
{
    CheckOpen(*this);
    if (m_Kind == kMemory)
    {
        auto& memory = static_cast<MemoryStream&>(*this);
        const int64_t end = int64_t(memory.m_Position) + int64_t(size);
        // Raises before any state changes if the end does not fit, so position and length stay
        // consistent.
        Reserve(memory, end);
        if (size > 0)
        {
            std::memcpy(memory.m_Buffer->Elements() + memory.m_Position, data, size);
        }
        memory.m_Position = int32_t(end);
        // Overwriting inside the content keeps the length: 3 bytes at position 2 of 10 leave
        // length 10 and position 5. Writing 4 bytes at position 9 moves both to 13.
        memory.m_Length = std::max(memory.m_Length, memory.m_Position);
        return;
    }
    auto& file = static_cast<FileStream&>(*this);
    if (file.m_File == nullptr || std::fwrite(data, 1, size, file.m_File) != size)
    {
        Raise(GetCorlib().invalidOperation, "Writing to the file failed.");
    }
}

// Reads until nothing more comes or limit + 1 bytes are held. With limit 5000 and a longer stream
// the requests are 4096 and then 905, giving 5001 bytes. A short read does not end the loop; only
// a read of 0 does.
std::string Stream::ReadToEnd(size_t limit)
{
    std::string bytes;
    char chunk[4096];
    while (bytes.size() <= limit)
    {
        const size_t wanted = std::min(sizeof(chunk), limit + 1 - bytes.size());
        const size_t got = ReadSome(*this, chunk, wanted);
        if (got == 0)
        {
            break;
        }
        bytes.append(chunk, got);
    }
    return bytes;
}

// The flag makes a second call return early. A memory stream keeps its buffer, so ToArray still
// works after closing.
void Stream::Close()
{
    if (m_Closed)
    {
        return;
    }
    m_Closed = true;
    if (m_Kind == kFile)
    {
        auto& file = static_cast<FileStream&>(*this);
        if (file.m_File != nullptr)
        {
            std::fclose(file.m_File);
            file.m_File = nullptr;
        }
    }
}

int64_t Stream::get_Length()
{
    CheckOpen(*this);
    if (m_Kind == kMemory)
    {
        return static_cast<MemoryStream&>(*this).m_Length;
    }
    auto& file = static_cast<FileStream&>(*this);
    // The length is found by seeking to the end, so the position is remembered and restored for
    // the next read or write.
    const long at = std::ftell(file.m_File);
    std::fseek(file.m_File, 0, SEEK_END);
    const long length = std::ftell(file.m_File);
    std::fseek(file.m_File, at, SEEK_SET);
    return length;
}

int64_t Stream::get_Position()
{
    CheckOpen(*this);
    if (m_Kind == kMemory)
    {
        return static_cast<MemoryStream&>(*this).m_Position;
    }
    return std::ftell(static_cast<FileStream&>(*this).m_File);
}

// Limited to the 32-bit range for files as well as for memory. A position past the end of a memory
// stream is accepted; reads there return 0.
void Stream::set_Position(int64_t value)
{
    CheckOpen(*this);
    if (value < 0 || value > std::numeric_limits<int32_t>::max())
    {
        Raise(GetCorlib().argumentOutOfRange, "The position is outside the stream.");
    }
    if (m_Kind == kMemory)
    {
        static_cast<MemoryStream&>(*this).m_Position = int32_t(value);
        return;
    }
    std::fseek(static_cast<FileStream&>(*this).m_File, long(value), SEEK_SET);
}

// Returns null when the object cannot be allocated, as the other New functions here do.
MemoryStream* MemoryStream::New()
{
    auto* stream = reinterpret_cast<MemoryStream*>(NewObject(ClassOf<MemoryStream>()));
    if (stream != nullptr)
    {
        ConstructMemory(stream);
    }
    return stream;
}

MemoryStream* MemoryStream::New(ArrayOf<uint8_t>* bytes)
{
    auto* stream = reinterpret_cast<MemoryStream*>(NewObject(ClassOf<MemoryStream>()));
    if (stream != nullptr)
    {
        ConstructMemoryFrom(stream, bytes);
    }
    return stream;
}

// The copy has exactly m_Length elements, not the buffer's spare capacity. The length test also
// covers a stream whose buffer was never allocated.
ArrayOf<uint8_t>* MemoryStream::ToArray()
{
    auto* bytes = reinterpret_cast<ArrayOf<uint8_t>*>(NewArray(GetCorlib().byte, m_Length));
    if (bytes != nullptr && m_Length > 0)
    {
        std::memcpy(bytes->Elements(), m_Buffer->Elements(), size_t(m_Length));
    }
    return bytes;
}

FileStream* FileStream::New(String* path, FileMode mode)
{
    auto* stream = reinterpret_cast<FileStream*>(NewObject(ClassOf<FileStream>()));
    if (stream != nullptr)
    {
        OpenFile(stream, path, mode);
    }
    return stream;
}

StringReader* StringReader::New(String* text)
{
    auto* reader = reinterpret_cast<StringReader*>(NewObject(ClassOf<StringReader>()));
    if (reader != nullptr)
    {
        ConstructStringReader(reader, text);
    }
    return reader;
}

// Characters are UTF-16 units from 0 to 65535, so -1 cannot be mistaken for one. A surrogate pair
// takes two reads.
int32_t StringReader::Peek()
{
    if (m_Text == nullptr)
    {
        Raise(GetCorlib().invalidOperation, "Cannot read from a closed TextReader.");
    }
    return m_Position < m_Text->m_Length ? int32_t(StringView(m_Text)[size_t(m_Position)]) : -1;
}

// Peek does the closed check. At the end the position stays put, so further calls keep returning
// -1.
int32_t StringReader::Read()
{
    const int32_t next = Peek();
    m_Position += next >= 0 ? 1 : 0;
    return next;
}

String* StringReader::ReadToEnd()
{
    if (m_Text == nullptr)
    {
        Raise(GetCorlib().invalidOperation, "Cannot read from a closed TextReader.");
    }
    // The clamp keeps substr from throwing on a start past the end; at the end the result is an
    // empty string.
    const std::u16string_view rest = StringView(m_Text).substr(size_t(std::min(m_Position, m_Text->m_Length)));
    m_Position = m_Text->m_Length;
    return NewString(rest);
}
} // namespace Managed
