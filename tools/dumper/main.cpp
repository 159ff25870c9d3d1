// Prints serialized files as text: header, types with their trees, objects with their fields.
//
// Usage: vorla-dump [--no-data] [--builtin] FILE...
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/TransferFlags.h"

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
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        return false;
    }
    std::streamoff size = in.tellg();
    if (size < 0 || size > INT32_MAX)
    {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}
} // namespace

int main(int argc, char** argv)
{
    bool withData = true;
    uint32_t flags = 0;
    int failures = 0;
    int files = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--no-data") == 0)
        {
            withData = false;
            continue;
        }
        if (std::strcmp(argv[i], "--builtin") == 0)
        {
            flags |= kBuiltinResourcesFile;
            continue;
        }
        ++files;
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(argv[i], bytes))
        {
            std::fprintf(stderr, "%s: cannot read the file\n", argv[i]);
            ++failures;
            continue;
        }
        SerializedFilePtr file(new SerializedFile());
        if (!file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), 7168, argv[i]), nullptr, flags))
        {
            std::fprintf(stderr, "%s: not a readable serialized file: %s\n", argv[i], file->GetOpenError().c_str());
            ++failures;
            continue;
        }
        std::string text;
        DumpSerializedFile(*file, text, withData);
        std::printf("== %s\n%s", argv[i], text.c_str());
    }
    if (files == 0)
    {
        std::fprintf(stderr, "usage: vorla-dump [--no-data] [--builtin] FILE...\n");
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
