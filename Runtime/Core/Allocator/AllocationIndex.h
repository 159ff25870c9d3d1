#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Exact record of the user pointers an allocator handed out: one bit per 16-byte granule, in a
// four-level radix tree per 4 GiB region of the address space. Regions are added on demand without
// limit, so any 64-bit address can be recorded. The owner serialises Insert, Remove and Contains;
// ContainsUnlocked may run beside them once KeepNodes has been called, since nodes and regions then
// never go away (emptied leaves stay for reuse and region slots are never handed to another
// address range) and every field a reader follows is an atomic.
class AllocationIndex
{
public:
    AllocationIndex() = default;
    ~AllocationIndex();
    AllocationIndex(const AllocationIndex&) = delete;
    AllocationIndex& operator=(const AllocationIndex&) = delete;

    // False when the system refused the memory for a node; the pointer is then not recorded.
    bool Insert(const void* ptr);
    // Clears the pointer's bit; false when it was not recorded.
    bool Remove(const void* ptr);
    bool Contains(const void* ptr) const;
    bool ContainsUnlocked(const void* ptr) const;
    // The 16 bit words of the leaf that covers the pointer's 8 KiB range (bit (address >> 4) & 31
    // of word (address >> 9) & 15), or null when there is none; as ContainsUnlocked. With KeepNodes
    // the words stay valid for the index's life.
    const std::atomic<uint64_t>* LeafWordsUnlocked(const void* ptr) const;

    // Call before the first Insert: emptied leaves then stay in the tree (still counted as
    // bookkeeping) and emptied regions are not reused.
    void KeepNodes() { m_KeepNodes = true; }

    // Bytes held by the tree nodes and the region table.
    size_t GetBookkeepingBytes() const { return m_BookkeepingBytes; }

    static constexpr size_t kUpperNodeBytes = 129 * sizeof(void*);
    static constexpr size_t kThirdNodeBytes = 33 * sizeof(void*);
    static constexpr size_t kLeafBytes = 17 * sizeof(void*);

private:
    struct Leaf
    {
        size_t count;
        std::atomic<uint64_t> words[16]; // the low 32 bits of each word hold the granule bits
    };

    struct ThirdNode
    {
        size_t count;
        std::atomic<Leaf*> children[32];
    };

    struct SecondNode
    {
        size_t count;
        std::atomic<ThirdNode*> children[128];
    };

    struct RootNode
    {
        size_t count;
        std::atomic<SecondNode*> children[128];
    };

    struct Region
    {
        std::atomic<uint32_t> upper;
        std::atomic<RootNode*> root;
    };

    // Nodes are carved from zeroed blocks that live as long as the index: one system allocation
    // covers hundreds of leaves, so an allocator whose blocks wander into new address ranges
    // (behind a quarantine, say) rarely allocates for its own records.
    struct NodeBlock
    {
        NodeBlock* next;
    };

    static constexpr size_t kNodeAlignment = alignof(std::atomic<uint64_t>) > alignof(void*)
                                                 ? alignof(std::atomic<uint64_t>)
                                                 : alignof(void*);
    static constexpr size_t kBlockHeaderBytes = 16;
    static constexpr size_t kFirstBlockBytes = 4096;
    static constexpr size_t kMaxBlockBytes = 1024 * 1024;

    template <class Node>
    Node* NewNode(size_t bytes);

    Region* FindRegion(uint32_t upper) const;
    Region* FindOrAddRegion(uint32_t upper);

    // Replaced tables stay allocated until destruction, for readers still walking them.
    static constexpr int kMaxOldTables = 48;
    std::atomic<Region*> m_Regions{nullptr};
    std::atomic<size_t> m_RegionCount{0};
    Region* m_OldTables[kMaxOldTables] = {};
    int m_OldTableCount = 0;
    bool m_KeepNodes = false;
    size_t m_RegionCapacity = 0;
    mutable size_t m_LastRegion = 0;
    // Emptied leaves are kept for reuse rather than freed, so blocks allocated and freed in a loop
    // do not free and rebuild their leaves every time, and the index stops asking the system for
    // memory once it has covered the addresses in use. Not counted as bookkeeping while spare.
    Leaf* m_SpareLeaves = nullptr;
    NodeBlock* m_Blocks = nullptr;
    char* m_BlockCursor = nullptr;
    size_t m_BlockLeft = 0;
    size_t m_NextBlockBytes = kFirstBlockBytes;
    size_t m_BookkeepingBytes = 0;
};
