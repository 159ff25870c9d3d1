/*
 * Records which 16-byte granules hold a live user pointer, as single bits in a tree chosen by the
 * top 32 address bits and walked by the lower ones. Locate turns an address into the slot numbers
 * that Insert, Remove and the lookups follow, and NewNode carves missing nodes from zeroed blocks.
 * Each node counts the bits set beneath it, which tells when a leaf can be recycled or a region
 * reused. New nodes and tables are published with release stores, and LeafWordsUnlocked follows
 * them with acquire loads and reads no plain field such as m_LastRegion.
 */
#include "Runtime/Core/Allocator/AllocationIndex.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"

namespace
{
struct Position
{
    uint32_t upper;
    unsigned root;
    unsigned second;
    unsigned third;
    unsigned word;
    unsigned bit;
};

// The low 32 bits split into 7, 7, 5, 4 and 5 index bits plus 4 that are dropped, so two addresses
// in the same 16 bytes share a bit. For 0x100002230, upper is 1, root and second are 0, third is
// 1, word is 1 and bit is 3: 8192 + 512 + 3 * 16 = 0x2230.
Position Locate(const void* ptr)
{
    uint64_t address = reinterpret_cast<uintptr_t>(ptr);
    Position p;
    p.upper = static_cast<uint32_t>(address >> 32);
    p.root = static_cast<unsigned>((address >> 25) & 127);
    p.second = static_cast<unsigned>((address >> 18) & 127);
    p.third = static_cast<unsigned>((address >> 13) & 31);
    p.word = static_cast<unsigned>((address >> 9) & 15);
    p.bit = static_cast<unsigned>((address >> 4) & 31);
    return p;
}
} // namespace

// Returns null when the system refuses a block, leaving the current block and cursor as they were.
// A block's unused tail is abandoned when the next node does not fit.
template <class Node>
Node* AllocationIndex::NewNode(size_t bytes)
{
    static_assert(alignof(Node) <= kNodeAlignment);
    // Rounding keeps the cursor aligned for the next node, whatever its type. With 8-byte pointers
    // a leaf takes 136 bytes, so the first 4096-byte block holds exactly 30 leaves after its
    // 16-byte header.
    bytes = (bytes + kNodeAlignment - 1) & ~(kNodeAlignment - 1);
    if (bytes > m_BlockLeft)
    {
        // Blocks double up to a cap: a small index stays small, and a large one asks the system
        // for memory a few times rather than once per node.
        size_t blockBytes = m_NextBlockBytes;
        while (blockBytes - kBlockHeaderBytes < bytes)
        {
            blockBytes *= 2;
        }
        auto* block = static_cast<NodeBlock*>(LowLevelAllocator::Calloc(1, blockBytes));
        if (block == nullptr)
        {
            return nullptr;
        }
        block->next = m_Blocks;
        m_Blocks = block;
        m_BlockCursor = reinterpret_cast<char*>(block) + kBlockHeaderBytes;
        m_BlockLeft = blockBytes - kBlockHeaderBytes;
        m_NextBlockBytes = blockBytes < kMaxBlockBytes ? blockBytes * 2 : kMaxBlockBytes;
    }
    // Blocks come zeroed and nodes are never handed back, so a carved node is all zeros.
    Node* node = reinterpret_cast<Node*>(m_BlockCursor);
    m_BlockCursor += bytes;
    m_BlockLeft -= bytes;
    return node;
}

// Tree nodes and spare leaves lie inside the blocks, so freeing the blocks frees them without a
// tree walk.
AllocationIndex::~AllocationIndex()
{
    while (m_Blocks != nullptr)
    {
        NodeBlock* next = m_Blocks->next;
        LowLevelAllocator::Free(m_Blocks);
        m_Blocks = next;
    }
    LowLevelAllocator::Free(m_Regions.load(std::memory_order_relaxed));
    for (int i = 0; i < m_OldTableCount; ++i)
    {
        LowLevelAllocator::Free(m_OldTables[i]);
    }
}

// Tries the slot of the last hit before scanning; the bound check covers the empty table, whose
// pointer is null. A hit in the scan writes m_LastRegion even though the method is const, so
// callers must be serialised.
AllocationIndex::Region* AllocationIndex::FindRegion(uint32_t upper) const
{
    Region* regions = m_Regions.load(std::memory_order_relaxed);
    size_t regionCount = m_RegionCount.load(std::memory_order_relaxed);
    if (m_LastRegion < regionCount && regions[m_LastRegion].upper.load(std::memory_order_relaxed) == upper)
    {
        return &regions[m_LastRegion];
    }
    for (size_t r = 0; r < regionCount; ++r)
    {
        if (regions[r].upper.load(std::memory_order_relaxed) == upper)
        {
            m_LastRegion = r;
            return &regions[r];
        }
    }
    return nullptr;
}

AllocationIndex::Region* AllocationIndex::FindOrAddRegion(uint32_t upper)
{
    if (Region* region = FindRegion(upper))
    {
        return region;
    }
    Region* regions = m_Regions.load(std::memory_order_relaxed);
    size_t regionCount = m_RegionCount.load(std::memory_order_relaxed);
    // Reuse a region whose tree has emptied before growing the table.
    for (size_t r = 0; r < regionCount && !m_KeepNodes; ++r)
    {
        // A tree's shape depends only on the low 32 bits, so a root with count 0 serves another
        // address range as it stands, empty child nodes included. A null root can remain from an
        // Insert whose root allocation failed.
        RootNode* root = regions[r].root.load(std::memory_order_relaxed);
        if (root == nullptr || root->count == 0)
        {
            regions[r].upper.store(upper, std::memory_order_relaxed);
            m_LastRegion = r;
            return &regions[r];
        }
    }
    if (regionCount == m_RegionCapacity)
    {
        if (m_OldTableCount == kMaxOldTables)
        {
            return nullptr;
        }
        size_t capacity = m_RegionCapacity == 0 ? 8 : m_RegionCapacity * 2;
        Region* grown = static_cast<Region*>(LowLevelAllocator::Calloc(capacity, sizeof(Region)));
        if (grown == nullptr)
        {
            return nullptr;
        }
        for (size_t r = 0; r < regionCount; ++r)
        {
            grown[r].upper.store(regions[r].upper.load(std::memory_order_relaxed), std::memory_order_relaxed);
            grown[r].root.store(regions[r].root.load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
        m_BookkeepingBytes += (capacity - m_RegionCapacity) * sizeof(Region);
        if (regions != nullptr)
        {
            m_OldTables[m_OldTableCount++] = regions;
        }
        m_Regions.store(grown, std::memory_order_release);
        m_RegionCapacity = capacity;
        regions = grown;
    }
    regions[regionCount].upper.store(upper, std::memory_order_relaxed);
    regions[regionCount].root.store(nullptr, std::memory_order_relaxed);
    // Raised last, after the slot is filled and any larger table is published, so a reader that
    // sees the new count also finds the slot.
    m_RegionCount.store(regionCount + 1, std::memory_order_release);
    m_LastRegion = regionCount;
    return &regions[regionCount];
}

// Each missing node is linked into its parent as soon as it exists. If a deeper one then cannot be
// had, the counts are still unchanged and a later Insert picks up the nodes already linked.
bool AllocationIndex::Insert(const void* ptr)
{
    Position p = Locate(ptr);
    Region* region = FindOrAddRegion(p.upper);
    if (region == nullptr)
    {
        return false;
    }
    RootNode* root = region->root.load(std::memory_order_relaxed);
    if (root == nullptr)
    {
        root = NewNode<RootNode>(kUpperNodeBytes);
        if (root == nullptr)
        {
            return false;
        }
        m_BookkeepingBytes += kUpperNodeBytes;
        region->root.store(root, std::memory_order_release);
    }
    SecondNode* second = root->children[p.root].load(std::memory_order_relaxed);
    if (second == nullptr)
    {
        second = NewNode<SecondNode>(kUpperNodeBytes);
        if (second == nullptr)
        {
            return false;
        }
        m_BookkeepingBytes += kUpperNodeBytes;
        root->children[p.root].store(second, std::memory_order_release);
    }
    ThirdNode* third = second->children[p.second].load(std::memory_order_relaxed);
    if (third == nullptr)
    {
        third = NewNode<ThirdNode>(kThirdNodeBytes);
        if (third == nullptr)
        {
            return false;
        }
        m_BookkeepingBytes += kThirdNodeBytes;
        second->children[p.second].store(third, std::memory_order_release);
    }
    Leaf* leaf = third->children[p.third].load(std::memory_order_relaxed);
    if (leaf == nullptr)
    {
        if (m_SpareLeaves != nullptr)
        {
            // A spare leaf has all its bits clear, but its count holds the link to the next spare
            // and must return to 0 before the leaf is used.
            leaf = m_SpareLeaves;
            m_SpareLeaves = reinterpret_cast<Leaf*>(leaf->count);
            leaf->count = 0;
        }
        else
        {
            leaf = NewNode<Leaf>(kLeafBytes);
        }
        if (leaf == nullptr)
        {
            return false;
        }
        m_BookkeepingBytes += kLeafBytes;
        third->children[p.third].store(leaf, std::memory_order_release);
    }
    uint64_t mask = uint64_t(1) << p.bit;
    uint64_t word = leaf->words[p.word].load(std::memory_order_relaxed);
    // A pointer recorded twice succeeds without touching the counts; otherwise one Remove would
    // leave them above zero with no bit set.
    if ((word & mask) != 0)
    {
        return true;
    }
    leaf->words[p.word].store(word | mask, std::memory_order_relaxed);
    ++leaf->count;
    ++third->count;
    ++second->count;
    ++root->count;
    return true;
}

// A level that does not exist yields null for those below it and finally a word of 0, so an
// unrecorded pointer returns before any count changes.
bool AllocationIndex::Remove(const void* ptr)
{
    Position p = Locate(ptr);
    Region* region = FindRegion(p.upper);
    RootNode* root = region != nullptr ? region->root.load(std::memory_order_relaxed) : nullptr;
    if (root == nullptr)
    {
        return false;
    }
    SecondNode* second = root->children[p.root].load(std::memory_order_relaxed);
    ThirdNode* third = second != nullptr ? second->children[p.second].load(std::memory_order_relaxed) : nullptr;
    Leaf* leaf = third != nullptr ? third->children[p.third].load(std::memory_order_relaxed) : nullptr;
    uint64_t mask = uint64_t(1) << p.bit;
    uint64_t word = leaf != nullptr ? leaf->words[p.word].load(std::memory_order_relaxed) : 0;
    if ((word & mask) == 0)
    {
        return false;
    }
    leaf->words[p.word].store(word & ~mask, std::memory_order_relaxed);
    --third->count;
    --second->count;
    --root->count;
    if (--leaf->count == 0 && !m_KeepNodes)
    {
        // Every bit is clear again; while spare, the count field links the next spare leaf.
        leaf->count = reinterpret_cast<size_t>(m_SpareLeaves);
        m_SpareLeaves = leaf;
        // Only the leaf is unlinked; the nodes above it stay in place even at count 0, ready for a
        // later Insert.
        third->children[p.third].store(nullptr, std::memory_order_relaxed);
        m_BookkeepingBytes -= kLeafBytes;
    }
    return true;
}

bool AllocationIndex::Contains(const void* ptr) const
{
    if (ptr == nullptr)
    {
        return false;
    }
    Position p = Locate(ptr);
    const Region* region = FindRegion(p.upper);
    const RootNode* root = region != nullptr ? region->root.load(std::memory_order_relaxed) : nullptr;
    if (root == nullptr)
    {
        return false;
    }
    const SecondNode* second = root->children[p.root].load(std::memory_order_relaxed);
    const ThirdNode* third = second != nullptr ? second->children[p.second].load(std::memory_order_relaxed) : nullptr;
    const Leaf* leaf = third != nullptr ? third->children[p.third].load(std::memory_order_relaxed) : nullptr;
    return leaf != nullptr && (leaf->words[p.word].load(std::memory_order_relaxed) & (uint64_t(1) << p.bit)) != 0;
}

bool AllocationIndex::ContainsUnlocked(const void* ptr) const
{
    const std::atomic<uint64_t>* words = ptr != nullptr ? LeafWordsUnlocked(ptr) : nullptr;
    Position p = Locate(ptr);
    return words != nullptr && (words[p.word].load(std::memory_order_relaxed) & (uint64_t(1) << p.bit)) != 0;
}

const std::atomic<uint64_t>* AllocationIndex::LeafWordsUnlocked(const void* ptr) const
{
    Position p = Locate(ptr);
    // The count is read before the table. The writer publishes them in the opposite order, so the
    // table read here has at least this many slots; swapped, an old 8-slot table could be walked
    // with a count of 9.
    size_t regionCount = m_RegionCount.load(std::memory_order_acquire);
    const Region* regions = m_Regions.load(std::memory_order_acquire);
    const RootNode* root = nullptr;
    for (size_t r = 0; r < regionCount; ++r)
    {
        if (regions[r].upper.load(std::memory_order_relaxed) == p.upper)
        {
            root = regions[r].root.load(std::memory_order_acquire);
            break;
        }
    }
    if (root == nullptr)
    {
        return nullptr;
    }
    const SecondNode* second = root->children[p.root].load(std::memory_order_acquire);
    const ThirdNode* third = second != nullptr ? second->children[p.second].load(std::memory_order_acquire) : nullptr;
    const Leaf* leaf = third != nullptr ? third->children[p.third].load(std::memory_order_acquire) : nullptr;
    return leaf != nullptr ? leaf->words : nullptr;
}
