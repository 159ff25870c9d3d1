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

template <class Node>
Node* NewNode(size_t bytes)
{
    return static_cast<Node*>(LowLevelAllocator::Calloc(1, bytes));
}
} // namespace

AllocationIndex::~AllocationIndex()
{
    for (size_t r = 0; r < m_RegionCount; ++r)
    {
        RootNode* root = m_Regions[r].root;
        if (root == nullptr)
        {
            continue;
        }
        for (SecondNode* second : root->children)
        {
            if (second == nullptr)
            {
                continue;
            }
            for (ThirdNode* third : second->children)
            {
                if (third == nullptr)
                {
                    continue;
                }
                for (Leaf* leaf : third->children)
                {
                    LowLevelAllocator::Free(leaf);
                }
                LowLevelAllocator::Free(third);
            }
            LowLevelAllocator::Free(second);
        }
        LowLevelAllocator::Free(root);
    }
    LowLevelAllocator::Free(m_Regions);
    LowLevelAllocator::Free(m_SpareLeaf);
}

AllocationIndex::Region* AllocationIndex::FindRegion(uint32_t upper) const
{
    if (m_LastRegion < m_RegionCount && m_Regions[m_LastRegion].upper == upper)
    {
        return &m_Regions[m_LastRegion];
    }
    for (size_t r = 0; r < m_RegionCount; ++r)
    {
        if (m_Regions[r].upper == upper)
        {
            m_LastRegion = r;
            return &m_Regions[r];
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
    // Reuse a region whose tree has emptied before growing the table.
    for (size_t r = 0; r < m_RegionCount; ++r)
    {
        if (m_Regions[r].root == nullptr || m_Regions[r].root->count == 0)
        {
            m_Regions[r].upper = upper;
            m_LastRegion = r;
            return &m_Regions[r];
        }
    }
    if (m_RegionCount == m_RegionCapacity)
    {
        size_t capacity = m_RegionCapacity == 0 ? 8 : m_RegionCapacity * 2;
        Region* regions = static_cast<Region*>(LowLevelAllocator::Realloc(m_Regions, capacity * sizeof(Region)));
        if (regions == nullptr)
        {
            return nullptr;
        }
        m_BookkeepingBytes += (capacity - m_RegionCapacity) * sizeof(Region);
        m_Regions = regions;
        m_RegionCapacity = capacity;
    }
    m_Regions[m_RegionCount] = Region{upper, nullptr};
    m_LastRegion = m_RegionCount;
    return &m_Regions[m_RegionCount++];
}

bool AllocationIndex::Insert(const void* ptr)
{
    Position p = Locate(ptr);
    Region* region = FindOrAddRegion(p.upper);
    if (region == nullptr)
    {
        return false;
    }
    if (region->root == nullptr)
    {
        region->root = NewNode<RootNode>(kUpperNodeBytes);
        if (region->root == nullptr)
        {
            return false;
        }
        m_BookkeepingBytes += kUpperNodeBytes;
    }
    RootNode* root = region->root;
    SecondNode*& second = root->children[p.root];
    if (second == nullptr)
    {
        second = NewNode<SecondNode>(kUpperNodeBytes);
        if (second == nullptr)
        {
            return false;
        }
        m_BookkeepingBytes += kUpperNodeBytes;
    }
    ThirdNode*& third = second->children[p.second];
    if (third == nullptr)
    {
        third = NewNode<ThirdNode>(kThirdNodeBytes);
        if (third == nullptr)
        {
            return false;
        }
        m_BookkeepingBytes += kThirdNodeBytes;
    }
    Leaf*& leaf = third->children[p.third];
    if (leaf == nullptr)
    {
        leaf = m_SpareLeaf != nullptr ? m_SpareLeaf : NewNode<Leaf>(kLeafBytes);
        m_SpareLeaf = nullptr;
        if (leaf == nullptr)
        {
            return false;
        }
        m_BookkeepingBytes += kLeafBytes;
    }
    uint64_t mask = uint64_t(1) << p.bit;
    if ((leaf->words[p.word] & mask) != 0)
    {
        return true;
    }
    leaf->words[p.word] |= mask;
    ++leaf->count;
    ++third->count;
    ++second->count;
    ++root->count;
    return true;
}

bool AllocationIndex::Remove(const void* ptr)
{
    Position p = Locate(ptr);
    Region* region = FindRegion(p.upper);
    if (region == nullptr || region->root == nullptr)
    {
        return false;
    }
    RootNode* root = region->root;
    SecondNode* second = root->children[p.root];
    ThirdNode* third = second != nullptr ? second->children[p.second] : nullptr;
    Leaf* leaf = third != nullptr ? third->children[p.third] : nullptr;
    uint64_t mask = uint64_t(1) << p.bit;
    if (leaf == nullptr || (leaf->words[p.word] & mask) == 0)
    {
        return false;
    }
    leaf->words[p.word] &= ~mask;
    --third->count;
    --second->count;
    --root->count;
    if (--leaf->count == 0)
    {
        if (m_SpareLeaf == nullptr)
        {
            m_SpareLeaf = leaf; // every bit is clear again
        }
        else
        {
            LowLevelAllocator::Free(leaf);
        }
        third->children[p.third] = nullptr;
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
    if (region == nullptr || region->root == nullptr)
    {
        return false;
    }
    const SecondNode* second = region->root->children[p.root];
    const ThirdNode* third = second != nullptr ? second->children[p.second] : nullptr;
    const Leaf* leaf = third != nullptr ? third->children[p.third] : nullptr;
    return leaf != nullptr && (leaf->words[p.word] & (uint64_t(1) << p.bit)) != 0;
}
