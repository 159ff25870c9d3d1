#pragma once

#include "Runtime/Serialize/SerializedFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

// Writes a serialized file in format version 15, little-endian, from live objects through their
// binary-write and type-tree transfers: header, metadata (engine version, build target, types
// with their trees, objects in ascending path-id order, script types, external references), then
// each object's data at an 8-byte-aligned absolute offset.
class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(bool withTypeTrees = true);
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // The 1-based file index under which references name the external file.
    int32_t AddExternal(const FileIdentifier& identifier);
    // The index a script component's entry refers to; an equal entry is reused.
    int16_t AddScriptType(const SerializedScriptType& script);
    // The object is borrowed until the write. False for a path id already added.
    bool AddObject(int64_t localID, Object& object, int16_t scriptTypeIndex = -1);

    // Transfer flags given to every object's write and type-tree transfer.
    void SetTransferFlags(uint32_t flags) { m_Flags = flags; }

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

    bool m_WithTypeTrees;
    uint32_t m_Flags = 0;
    std::vector<Entry> m_Objects;
    std::vector<SerializedScriptType> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
};
