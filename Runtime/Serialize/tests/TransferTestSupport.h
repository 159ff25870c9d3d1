#pragma once

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedReference.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Record tests: write a value through one transfer kind into bytes, read bytes back through
// another, and compare a generated type tree with what the write produced.
namespace TransferTest
{
template <class Fn>
std::vector<uint8_t> Write(uint32_t flags, Fn&& fill)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(blocks);
    fill(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

// Reads with a binary (or swapped) read transfer; answers the position reached.
template <class TransferT, class Fn>
uint64_t Read(const std::vector<uint8_t>& bytes, uint32_t flags, Fn&& read)
{
    std::vector<uint8_t> padded = bytes;
    padded.resize((bytes.size() + 15) / 16 * 16 + 16);
    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < padded.size(); start += 16)
    {
        blocks.push_back(padded.data() + start);
    }
    MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(bytes.size()), 16);
    TransferT transfer(flags, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    read(transfer);
    return transfer.GetCachedReader().End();
}

// Reads with the type-tree-checked read against the given stored tree.
template <class Fn>
void SafeRead(const TypeTree& tree, const std::vector<uint8_t>& bytes, uint32_t flags, Fn&& read)
{
    std::vector<uint8_t> padded = bytes;
    padded.resize((bytes.size() + 15) / 16 * 16 + 16);
    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < padded.size(); start += 16)
    {
        blocks.push_back(padded.data() + start);
    }
    MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(bytes.size()), 16);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), flags, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    read(transfer);
    transfer.GetCachedReader().End();
}

// The number of bytes the stored tree says its data takes in `bytes` (the walk reads array counts).
inline uint64_t TreeDataSize(const TypeTree& tree, const std::vector<uint8_t>& bytes, uint32_t flags)
{
    uint64_t position = 0;
    SafeRead(tree, bytes, flags, [&](SafeReadTransfer& transfer) { transfer.NodeDataSize(tree.Root(), position); });
    return position;
}

// One line per node: indentation by level, name, type, byte size, meta flags in hex, "array".
inline std::string DumpTree(const TypeTree& tree)
{
    std::string out;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeNodeCursor node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        char line[256];
        std::snprintf(line, sizeof(line), "%*s%s %s %d 0x%x%s\n", n.level, "", node.FieldName(), node.TypeName(),
                      n.byteSize, n.metaFlags, n.isArray != 0 ? " array" : "");
        out += line;
    }
    return out;
}

// Instance id n <-> (m_FileID 1, m_PathID n * 1000).
class FileTranslator final : public SerializedReferenceTranslator
{
public:
    FileTranslator()
        : m_Previous(SetSerializedReferenceTranslator(this))
    {
    }

    ~FileTranslator() override { SetSerializedReferenceTranslator(m_Previous); }

    void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = instanceID == 0 ? 0 : 1;
        pathID = static_cast<int64_t>(instanceID) * 1000;
    }

    int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID) override
    {
        return fileID == 0 ? 0 : static_cast<int32_t>(pathID / 1000);
    }

private:
    SerializedReferenceTranslator* m_Previous;
};
} // namespace TransferTest
