// Prints serialized files as text: header, types with their trees, objects with their fields.
// A streamed container is recognised by its header: the header, its level records and the
// directory are printed, then each entry that is a serialized file.
//
// The switches are the table below, from which the parser and the usage text are made.
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/SwitchTable.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Web/CompressedFileStream.h"
#include "Runtime/Web/UncompressedFileStream.h"
#include "Runtime/Web/WebStreamHeader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The whole file, or false when it cannot be read or does not fit the format's 32-bit sizes.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    // Opening at the end makes the first tellg return the file's size, so the limit below is
    // checked before any memory is taken.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        return false;
    }
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which the first half catches. An empty file passes, and the
    // function then returns true with no bytes.
    if (size < 0 || size > INT32_MAX)
    {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    // A read that delivers fewer than `size` bytes sets the stream's fail state, so a file that
    // shrank after it was measured gives false, not a partly filled buffer.
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

// The text form of one serialized file, or false when the bytes are none.
// On a refusal `text` holds the reader's reason instead.
bool DumpSerializedBytes(std::vector<uint8_t> bytes, const char* name, uint32_t flags, bool withData, std::string& text)
{
    SerializedFilePtr file(new SerializedFile());
    // The reader takes over the bytes, which is why they come in by value: callers move their
    // buffer in and must not use it afterwards.
    if (!file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), 7168, name), nullptr, flags))
    {
        text = file->GetOpenError();
        return false;
    }
    DumpSerializedFile(*file, text, withData);
    return true;
}

// Header, level records and directory of a container, then its serialized entries. False when the
// payload cannot be unpacked.
bool DumpWebStream(const WebStreamHeader& header, const std::vector<uint8_t>& bytes, uint32_t flags, bool withData)
{
    std::printf("web stream: %s, format version %u, versions \"%s\" \"%s\"\n",
                header.compressed ? "VorlaWeb" : "VorlaRaw", header.formatVersion, header.firstVersionText.c_str(),
                header.secondVersionText.c_str());
    std::printf("header size: %u, complete file size: %u, levels before streaming: %u\n", header.headerSize,
                header.completeFileSize, header.levelsBeforeStreaming);
    for (size_t i = 0; i < header.levels.size(); ++i)
    {
        std::printf("level %zu: end %u\n", i, header.levels[i].second);
    }
    // A run may hold several containers, so the file system is created for the first one and kept
    // for the rest.
    if (!FileSystem::IsCreated())
    {
        FileSystem::Create();
    }
    std::unique_ptr<FileStream> stream;
    if (header.compressed)
    {
        stream = std::make_unique<CompressedFileStreamMemory>();
    }
    else
    {
        auto raw = std::make_unique<UncompressedFileStream>();
        // Both sizes are unsigned, so the comparison keeps the subtraction from wrapping. With a
        // header of 60 and a complete size of 1000 the stream expects 940 bytes; a complete size
        // of 40 would wrap to about four billion, so no total is set then.
        if (header.formatVersion >= 2 && header.completeFileSize >= header.headerSize)
        {
            raw->SetExpectedTotal(header.completeFileSize - header.headerSize);
        }
        stream = std::move(raw);
    }
    // The payload begins right after the header and goes in as a single block. Finish comes before
    // the entries are copied and the error is read.
    stream->ProcessData(bytes.data() + header.headerSize, bytes.size() - header.headerSize);
    stream->Finish();
    const std::vector<FileStreamEntry> entries = stream->CopyEntries();
    std::printf("entries: %zu\n", entries.size());
    // The directory is listed before the error check, so a container that fails to unpack still
    // shows the entries that were found.
    for (const FileStreamEntry& entry : entries)
    {
        std::printf("  %s: start %llu, size %llu\n", entry.name.c_str(), static_cast<unsigned long long>(entry.start),
                    static_cast<unsigned long long>(entry.end - entry.start));
    }
    // A stream can stop short without an error text. The size comparison catches that case, and
    // the message falls back to a length complaint.
    if (!stream->GetError().empty() || stream->GetProcessedSize() != stream->GetTotalSize())
    {
        std::fprintf(stderr, "cannot unpack the payload: %s\n",
                     stream->GetError().empty() ? "Bad file length." : stream->GetError().c_str());
        return false;
    }
    for (const FileStreamEntry& entry : entries)
    {
        std::vector<uint8_t> contents(GetFileLength(entry.path.c_str()));
        std::string text;
        // The order of the tests matters: an empty entry is never read, and the buffer is moved
        // away only after it has been filled. An entry that fails any of them is listed as not
        // serialized, its reason is dropped, and the container still counts as a success.
        if (!contents.empty() && ReadFromFile(entry.path.c_str(), contents.data(), 0, contents.size()) &&
            DumpSerializedBytes(std::move(contents), entry.name.c_str(), flags, withData, text))
        {
            std::printf("-- entry %s\n%s", entry.name.c_str(), text.c_str());
        }
        else
        {
            std::printf("-- entry %s: not a serialized file\n", entry.name.c_str());
        }
    }
    return true;
}

// The defaults apply when no switch is given: fields are printed and no extra reader flags are
// set.
struct DumpOptions
{
    bool withData = true;
    uint32_t flags = 0;
};

const std::vector<SwitchRow<DumpOptions>> kDumpSwitches = {
    {{"--no-data", nullptr, nullptr, "print the header and types, not the objects' fields"},
     [](DumpOptions& o, const char* const*, std::string&)
     {
         o.withData = false;
         return true;
     }},
    {{"--builtin", nullptr, nullptr, "read the files as built-in resource files"},
     [](DumpOptions& o, const char* const*, std::string&)
     {
         // The bit is added to those already there, so repeating the switch changes nothing.
         o.flags |= kBuiltinResourcesFile;
         return true;
     }},
};

const SwitchProgram kDump{"vorla-dump", "FILE...", "Prints serialized files and streamed containers as text.", 1,
                          kAnyOperands};
} // namespace

// Exit status is 0 when every file was printed or help was asked for, 1 when at least one file
// failed, and 2 when the switches were refused.
int main(int argc, char** argv)
{
    DumpOptions options;
    std::vector<const char*> paths;
    if (const SwitchParseResult parsed = ApplySwitches(kDump, kDumpSwitches, argc, argv, options, paths);
        parsed != SwitchParseResult::kRun)
    {
        return parsed == SwitchParseResult::kHelp ? 0 : 2;
    }
    const bool withData = options.withData;
    const uint32_t flags = options.flags;
    int failures = 0;
    // A failure is counted and the loop goes on, so one bad file does not hide the output of those
    // after it.
    for (const char* path : paths)
    {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(path, bytes))
        {
            std::fprintf(stderr, "%s: cannot read the file\n", path);
            ++failures;
            continue;
        }
        WebStreamHeader header;
        // The container test comes first and leaves `bytes` intact. Any result other than a parsed
        // header falls through to the serialized reader, so a damaged container header is reported
        // as an unreadable serialized file.
        if (ParseWebStreamHeader(header, bytes.data(), bytes.data() + bytes.size()) == kWebStreamHeaderParsed)
        {
            // DumpWebStream prints as it goes, so the title has to come before it. A serialized
            // file is built up in `text` first, and its title appears only on success.
            std::printf("== %s\n", path);
            if (!DumpWebStream(header, bytes, flags, withData))
            {
                ++failures;
            }
            continue;
        }
        std::string text;
        // This is the last use of the bytes, so they are moved, not copied. On failure `text`
        // carries the reason printed below.
        if (!DumpSerializedBytes(std::move(bytes), path, flags, withData, text))
        {
            std::fprintf(stderr, "%s: not a readable serialized file: %s\n", path, text.c_str());
            ++failures;
            continue;
        }
        std::printf("== %s\n%s", path, text.c_str());
    }
    return failures == 0 ? 0 : 1;
}
