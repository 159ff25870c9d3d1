// Writes a starting corpus for SerializedFileFuzz with the serialized-file writer: files with and
// without type trees, in both byte orders, with references inside the file and to external files, and with script
// components and their script types, each behind the fuzzer's mode byte.
//
// Usage: SerializedFileSeeds DIRECTORY
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "fuzz/SerializedFileFuzzRecord.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Records made by MakeRecord carry an instance ID, so they are released with DeleteObjectNow,
// whereas the fuzzer gives its ID-less objects to DeleteUnregisteredObject.
struct RecordDeleter
{
    void operator()(SerializedFileFuzzRecord* record) const { DeleteObjectNow(record); }
};

using RecordPtr = std::unique_ptr<SerializedFileFuzzRecord, RecordDeleter>;

RecordPtr MakeRecord(int32_t value, const char* name, std::vector<int32_t> list)
{
    RecordPtr record(
        static_cast<SerializedFileFuzzRecord*>(ProduceObject<SerializedFileFuzzRecord>(kMemBaseObject, 0)));
    // The ID has to exist before main links the records, because a link is stored as the target's
    // instance ID.
    Object::AssignNewInstanceID(*record);
    record->value = value;
    record->name = name;
    record->list = std::move(list);
    return record;
}

FileIdentifier External(const char* path, uint32_t guidWord)
{
    FileIdentifier identifier;
    identifier.pathName = path;
    identifier.type = 2;
    identifier.guid[2] = guidWord;
    return identifier;
}

// Serializes into memory first, so a writer that fails leaves no file behind. The mode byte then
// goes in front, where the fuzzer takes it off again before opening the rest as the serialized
// file.
bool WriteSeed(const std::string& directory, const char* name, uint8_t mode, const SerializedFileWriter& writer)
{
    std::vector<uint8_t> bytes;
    if (!writer.WriteToMemory(bytes))
    {
        return false;
    }
    bytes.insert(bytes.begin(), mode);
    std::string path = directory + "/" + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
    {
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // a failure to flush buffered data also counts as a failed seed.
    return std::fclose(out) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: SerializedFileSeeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    RecordPtr first = MakeRecord(7, "first", {1, 2, 3});
    RecordPtr second = MakeRecord(-1, "", {});
    RecordPtr third = MakeRecord(1 << 20, "a longer name than the others", std::vector<int32_t>(40, 9));
    // The first two records point at each other, giving the file a reference cycle.
    first->link.SetInstanceID(second->GetInstanceID());
    second->link.SetInstanceID(first->GetInstanceID());
    // No record here is given this ID explicitly; each writer that stores the third record
    // registers the same number through AddExternalObject, and the two must stay equal.
    third->link.SetInstanceID(424242);

    bool ok = true;
    for (bool withTrees : {true, false})
    {
        SerializedFileWriter writer(withTrees);
        writer.AddObject(1, *first);
        writer.AddObject(2, *second);
        writer.AddObject(300000, *third);
        writer.AddExternalObject(424242, External("sharedassets1.assets", 5), 12);
        writer.AddExternal(External("library/vorla default resources", 14));
        const char* name = withTrees ? "references-with-trees" : "references-without-trees";
        // The call stands left of "&& ok" so that one failed seed does not keep the later ones
        // from being written.
        ok = WriteSeed(directory, name, 0, writer) && ok;
        // Mode 1 sets the built-in flag with blocks of 16 << 0 = 16 bytes; mode 1 | (7 << 1) = 15
        // sets it with 16 << 7 = 2048.
        ok = WriteSeed(directory, withTrees ? "builtin-small-blocks" : "builtin-large-blocks",
                       withTrees ? 1 : uint8_t(1 | (7 << 1)), writer) &&
             ok;
        writer.SetBigEndian(true);
        ok = WriteSeed(directory, withTrees ? "big-endian-with-trees" : "big-endian-without-trees", 0, writer) && ok;
    }

    SerializedFileWriter scripts(true);
    scripts.AddExternal(External("library/vorla default resources", 14));
    int16_t local = scripts.AddScriptType({0, 2});
    int16_t terrain = scripts.AddScriptType({1, 12000});
    scripts.AddExternalObject(424242, External("sharedassets1.assets", 5), 12);
    scripts.AddObject(1, *first, local);
    scripts.AddObject(2, *second);
    scripts.AddObject(3, *third, terrain);
    // Mode 3 << 1 = 6 leaves the built-in flag clear and selects blocks of 16 << 3 = 128 bytes.
    ok = WriteSeed(directory, "script-types", uint8_t(3 << 1), scripts) && ok;

    SerializedFileWriter empty(true);
    ok = WriteSeed(directory, "empty", 0, empty) && ok;

    if (!ok)
    {
        std::fprintf(stderr, "SerializedFileSeeds: could not write the seeds into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
