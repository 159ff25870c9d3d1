#pragma once

#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class Object;

// Writes a serialized file in format version 15, little-endian unless asked otherwise, from live
// objects through their binary-write and type-tree transfers: header, metadata (engine version,
// build target, types with their trees, objects in ascending path-id order, script types, external
// references), then each object's data at an 8-byte-aligned absolute offset. A big-endian file has
// its objects' values reversed through their types' trees (also when the trees are not stored).
//
// Object references are written as (file id, path id) through the writer's own table: an added
// object is (0, its path id), an object named with AddExternalObject or answered by the resolver
// is (n, its path id in the n-th external file). Anything else is written as no object, with a
// warning. While a write runs the writer is the process's reference translator, so writes happen
// on one thread at a time, like every serialized-file operation.
class SerializedFileWriter
{
public:
    // Names the file and local id of an object the writer holds no entry for; false when the
    // object belongs to no file.
    using ExternalResolver = std::function<bool(int32_t instanceID, FileIdentifier& file, int64_t& pathID)>;

    explicit SerializedFileWriter(bool withTypeTrees = true);
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // The 1-based file index under which references name the external file; an entry with the
    // same path name is reused.
    int32_t AddExternal(const FileIdentifier& identifier);
    // References to `instanceID` are written as (index of `file`, pathID), unless the object is
    // also added to this file. The file index; 0 (nothing recorded) for instance id 0.
    int32_t AddExternalObject(int32_t instanceID, const FileIdentifier& file, int64_t pathID);

    void SetExternalResolver(ExternalResolver resolver) { m_Resolver = std::move(resolver); }

    // The index a script component's entry refers to; an equal entry is reused. The script asset
    // lives in this file (fileIndex 0) or in the fileIndex-th external file.
    int16_t AddScriptType(const SerializedScriptType& script);
    // The object is borrowed until the write. A script component passes the index of its script
    // type: its type entry is then the script's own, under a negative type id. False for a path
    // id already added or a script type index that was not handed out.
    bool AddObject(int64_t localID, Object& object, int16_t scriptTypeIndex = -1);

    void SetBigEndian(bool bigEndian) { m_BigEndian = bigEndian; }

    // The script identity and layout hash written for a type id (zeros when never given); the
    // script identity is only stored for script types (negative ids).
    void SetTypeHashes(int32_t typeID, const Hash128& scriptID, const Hash128& typeHash);

    // Transfer flags given to every object's write and type-tree transfer.
    void SetTransferFlags(uint32_t flags) { m_Flags = flags; }

    // The type id under which the script type's objects are stored.
    static int32_t ScriptTypeID(int16_t scriptTypeIndex) { return -1 - scriptTypeIndex; }

    // False (after a report) when the objects do not fit the format's 32-bit offsets or a script
    // type names an external file that was never added; `bytes` is then left as it was.
    bool WriteToMemory(std::vector<uint8_t>& bytes) const;
    // Writes beside the target and renames into place, so an existing file survives any failure.
    bool WriteToFile(const char* path) const;

private:
    struct Entry
    {
        int64_t localID;
        Object* object;
        int16_t scriptTypeIndex;
    };

    struct Reference
    {
        int32_t fileID;
        int64_t pathID;
    };

    class ReferenceTable;

    static int32_t TypeIDOf(const Entry& entry);

    bool m_WithTypeTrees;
    bool m_BigEndian = false;
    uint32_t m_Flags = 0;
    std::vector<Entry> m_Objects;
    std::vector<SerializedScriptType> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
    std::map<int32_t, Reference> m_ExternalObjects;
    std::map<int32_t, std::pair<Hash128, Hash128>> m_TypeHashes;
    ExternalResolver m_Resolver;
};
