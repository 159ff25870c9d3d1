// The type-tree-checked read over an arbitrary stored tree and arbitrary object bytes.
//
// Input: one mode byte (bit 0: start from the tree of the reading class and patch it, else take
// raw nodes; bit 1: swapped byte order; bits 2-4: block size), then the tree (raw: a node count,
// 24 bytes per node, a string length and the strings; patched: a patch count and 6 bytes per
// patch: node, field, 32-bit value), then the object's bytes, each stream block in its own
// allocation so that a read past any block shows.
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TypeConversions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
// List element of varying stored length: label and codes differ in size from one Item to the next,
// so the elements of items cannot be found by a fixed stride.
struct Item
{
    int32_t id = 0;
    EngineString label;
    std::vector<int16_t> codes;

    static const char* GetTypeString() { return "Item"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(label, "label");
        transfer.Transfer(codes, "codes");
    }
};

// The counterpart of Item: its stored fields have a constant size. Nothing aligns between a and b,
// so they add up to 5 bytes, while the struct in memory normally takes 8 because of the padding
// before b.
struct Fixed
{
    uint8_t a = 0;
    float b = 0;

    static const char* GetTypeString() { return "Fixed"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

struct FuzzObject
{
    bool enabled = false;
    int8_t tiny = 0;
    uint16_t port = 0;
    int32_t count = 0;
    uint32_t mask = 0;
    int64_t wide = 0;
    double precise = 0;
    EngineString m_Name;
    std::vector<Item> items;
    std::vector<Fixed> fixed;
    dynamic_array<uint8_t> bytes;
    std::vector<EngineString> names;
    std::vector<std::vector<int32_t>> grid;

    // Tree generation and the checked read both go through this one function, so an unpatched
    // generated tree lists the fields in exactly the order the read asks for them.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Transfer(tiny, "tiny");
        transfer.Align();
        transfer.Transfer(port, "port");
        transfer.Transfer(count, "count");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(wide, "wide");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(items, "items");
        transfer.Transfer(fixed, "fixed");
        transfer.Transfer(bytes, "bytes");
        transfer.Align();
        transfer.Transfer(names, "names");
        transfer.Transfer(grid, "grid");
        // The two kinds spell the blob steps differently.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            // Starts at 0 so that a size step which stores nothing leaves an empty buffer rather
            // than one of random length.
            uint32_t blobSize = 0;
            transfer.TransferBlobSize(blobSize, "blob");
            std::vector<uint8_t> blob(blobSize);
            transfer.TransferBlobBytes(blobSize, blob.data());
        }
        else
        {
            transfer.TransferBlobSize("blob", 0);
            transfer.TransferBlobBytes();
        }
    }
};

// Cursor over the input. m_Offset never passes m_Size, which keeps the subtractions in Take and
// RestSize from wrapping.
class Input
{
public:
    Input(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    bool Take(void* out, size_t count)
    {
        // Compared by subtraction, because m_Offset + count could overflow. A request that does
        // not fit consumes nothing.
        if (count > m_Size - m_Offset)
        {
            return false;
        }
        std::memcpy(out, m_Data + m_Offset, count);
        m_Offset += count;
        return true;
    }

    // With 3 bytes left, a uint32_t request returns the fallback and the 3 bytes stay for later,
    // smaller reads. T must be trivially copyable, as its bytes are copied in host order.
    template <class T>
    T TakeOr(T fallback)
    {
        T value;
        return Take(&value, sizeof(T)) ? value : fallback;
    }

    const uint8_t* Rest() const { return m_Data + m_Offset; }

    size_t RestSize() const { return m_Size - m_Offset; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
};

void IgnoreReport(const char*, int32_t, void*) {}

// The tree must hold at least one node, since the index is taken modulo the node count: byte 200
// on a 30-node tree picks node 20.
void PatchNode(TypeTree& tree, uint8_t nodeByte, uint8_t field, uint32_t value)
{
    TypeTreeNode& node = tree.GetNode(nodeByte % tree.GetNodeCount());
    switch (field % 8)
    {
        case 0:
            node.level = static_cast<uint8_t>(value);
            break;
        case 1:
            node.isArray = static_cast<uint8_t>(value);
            break;
        case 2:
            node.byteSize = static_cast<int32_t>(value);
            break;
        case 3:
            node.metaFlags = value;
            break;
        case 4:
            node.typeName = value;
            break;
        case 5:
            node.fieldName = value;
            break;
        case 6:
            node.version = static_cast<int16_t>(value);
            break;
        default:
            // Keeps the size between -1 and 14 (value 0 gives -1, value 5 gives 4), so small sizes
            // come up far more often than through case 2, which takes any 32 bits.
            node.byteSize = static_cast<int32_t>(value % 16) - 1;
            break;
    }
}
} // namespace

// libFuzzer calls this once before the first input, so the registrations and the observer serve
// all later runs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    RegisterAllConversions();
    SetSerializeReportObserver(&IgnoreReport, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input input(data, size);
    uint8_t mode = input.TakeOr<uint8_t>(0);

    TypeTree tree;
    if ((mode & 1) != 0)
    {
        FuzzObject prototype;
        GenerateTypeTree(prototype, "FuzzObject", tree, 0);
        uint8_t patches = input.TakeOr<uint8_t>(0);
        // At most 15 patches, applied in turn, so a later one may overwrite an earlier one. Once
        // the input is spent, the remaining patches read zeros and set node 0's level to 0.
        for (uint8_t i = 0; i < patches % 16; ++i)
        {
            uint8_t nodeByte = input.TakeOr<uint8_t>(0);
            uint8_t field = input.TakeOr<uint8_t>(0);
            uint32_t value = input.TakeOr<uint32_t>(0);
            PatchNode(tree, nodeByte, field, value);
        }
    }
    else
    {
        uint8_t nodeCount = input.TakeOr<uint8_t>(1);
        // Drops whatever nodes a new tree starts with, so that it holds just those from the input.
        tree.GetNodes().clear();
        for (uint8_t i = 0; i < nodeCount; ++i)
        {
            TypeTreeNode node = {};
            // A partial node is not added and its bytes are not consumed: with 30 bytes left and a
            // count of 2, one 24-byte node is stored and the other 6 bytes go on to the string
            // length and the strings.
            if (!input.Take(&node, sizeof(node)))
            {
                break;
            }
            tree.GetNodes().push_back(node);
        }
        uint8_t stringLength = input.TakeOr<uint8_t>(0);
        for (uint8_t i = 0; i < stringLength; ++i)
        {
            // Past the input's end this appends NULs, so the strings still grow by stringLength
            // characters.
            tree.GetStrings().push_back(static_cast<char>(input.TakeOr<uint8_t>(0)));
        }
    }

    // The object's bytes, one allocation per block.
    const size_t blockSize = size_t(1) << ((mode >> 2) & 7); // 1 to 128 bytes
    // Everything not yet taken is object data, so the tree has to be read completely before this
    // point.
    const size_t length = input.RestSize();
    std::vector<std::unique_ptr<uint8_t[]>> owned;
    std::vector<uint8_t*> blocks;
    // Length 10 with 4-byte blocks gives blocks of 4, 4 and 2. The blocks.empty() test makes the
    // loop run once for length 0, so the cacher still gets a block pointer.
    for (size_t start = 0; start < length || blocks.empty(); start += blockSize)
    {
        size_t n = std::min(blockSize, length - std::min(start, length));
        // The last block is allocated at its short length, not padded to blockSize, so that a read
        // beyond the data leaves the allocation.
        owned.emplace_back(new uint8_t[n == 0 ? 1 : n]);
        std::memcpy(owned.back().get(), input.Rest() + std::min(start, length), n);
        // Growing owned moves the unique_ptrs but not their arrays, so the raw pointers kept here
        // stay valid.
        blocks.push_back(owned.back().get());
    }
    MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(length), blockSize);

    const uint32_t flags = (mode & 2) != 0 ? uint32_t(kSwapEndianess) : 0u;
    SafeReadTransfer transfer;
    // Init may turn the tree down; the object is then not read at all.
    if (transfer.Init(tree.Root(), 0, length, flags, kMemTempAlloc))
    {
        transfer.GetCachedReader().InitRead(cacher, 0, length);
        FuzzObject object;
        transfer.TransferRoot(object, "FuzzObject");
        uint64_t position = 0;
        // Walks the same tree a second time from position 0, apart from the object read. The
        // resulting position is not used; the walk itself is what gets exercised.
        transfer.NodeDataSize(tree.Root(), position);
        transfer.GetCachedReader().End();
    }
    return 0;
}
