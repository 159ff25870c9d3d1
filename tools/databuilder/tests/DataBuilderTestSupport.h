#pragma once

// Reading back what the data builder wrote: a built file opened from memory and an object's stored
// bytes read into an object.
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstdint>
#include <vector>

class Object;
class TypeTree;

constexpr uint32_t kFileTransferFlags = kReadWriteFromSerializedFile | kSerializedFileTransfer;

// None when the bytes are not a serialized file.
SerializedFilePtr OpenBytes(const std::vector<uint8_t>& bytes);

enum class ReadKind
{
    kBinary,
    kTypeTreeChecked,
};

// Reads a stored object's bytes into the object with the chosen read transfer (the checked read
// needs the object's type tree).
void ReadStored(Object& object, const std::vector<uint8_t>& bytes, const TypeTree* tree, ReadKind kind);
