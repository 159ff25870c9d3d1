#pragma once

#include "Runtime/Serialize/SerializedFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What the metadata block of a serialized file holds, parsed into locals so that a refused block
// leaves the file's tables as they were.
struct SerializedFileMetadata
{
    EngineString engineVersion;
    int32_t buildTarget = -2;
    bool hasTypeTrees = false;
    SerializedFile::TypeMap types;
    SerializedFile::ObjectTable objects;
    SerializedFile::ScriptTypeTable scriptTypes;
    SerializedFile::ExternalList externals;
    // Why the block was refused, and whether that text already went out to the engine's reporting.
    EngineString problem;
    bool problemReported = false;
};

// Parses a metadata block of the format version in the given byte order. `dataOffset` is added
// to each object's byteStart, and every object must end within `dataBound`. False on any fault, with
// its reason in `out.problem`; the texts the loader shows for build-target, tree and object faults
// are reported on the way.
bool ParseSerializedFileMetadata(const uint8_t* bytes, size_t size, uint32_t version, bool swapped, uint32_t dataOffset,
                                 uint64_t dataBound, SerializedFileMetadata& out);
