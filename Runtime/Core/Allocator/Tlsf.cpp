/*
 * Manages one caller-supplied memory range as a two-level segregated fit heap, with its control
 * structure at the start of that range. Free blocks hang in lists by size class, and two levels of
 * bitmaps find a non-empty list without searching. Allocation locates a block, splits off what it
 * does not need and marks the rest used; freeing marks the block, merges it with free physical
 * neighbours and inserts the result. Size, flags, physical links and lists must change together,
 * so the order of the helper calls matters. No function here takes a lock, so callers must
 * serialise access to a pool.
 */
#include "Runtime/Core/Allocator/Tlsf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kSlIndexCountLog2 = 5;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
constexpr int kFlIndexMax = 32;
// Sizes below 256 share first-level row 0, cut into 32 steps of 8 bytes. Each later row covers one
// power of two, which gives 32 - 8 + 1 = 25 rows.
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

// Block sizes are multiples of 8, so the low bits of the size word are free to carry these flags.
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

// The link to the previous physical block is valid only while that block is free: it lives in
// the last word of the previous block's data.
struct BlockHeader
{
    BlockHeader* prevPhysical;
    size_t size;
    // The list links occupy the first bytes of the user data, so they exist only while the block
    // is free.
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

// A used block costs only its size word, because prevPhysical belongs to the data of the block
// before it.
constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// 24 bytes: a free block must hold its two list links and, in its last word, the next block's
// prevPhysical.
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
// One size word for the first block and one for the sentinel that ends the pool.
constexpr size_t kPoolOverhead = 2 * kBlockHeaderOverhead;
} // namespace

struct TlsfControl
{
    // Stands in for null at both ends of every free list, so linking and unlinking can write
    // through neighbours without testing them.
    BlockHeader blockNull;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

static_assert(sizeof(TlsfControl) == kTlsfControlSize);
static_assert(kTlsfMinimumPoolSize == kTlsfControlSize + kPoolOverhead + kBlockSizeMin);

namespace
{
int Fls(size_t word)
{
    // Zero is handled apart because the builtin's result is undefined for it.
    return word == 0 ? -1 : 63 - __builtin_clzll(word);
}

int Ffs(uint32_t word)
{
    return word == 0 ? -1 : __builtin_ctz(word);
}

size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~(kFreeBit | kPrevFreeBit);
}

void SetBlockSize(BlockHeader* block, size_t size)
{
    // Keeps both flags, which describe this block's and its predecessor's state and do not depend
    // on the size.
    block->size = size | (block->size & (kFreeBit | kPrevFreeBit));
}

bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}

bool IsFree(const BlockHeader* block)
{
    return (block->size & kFreeBit) != 0;
}

void SetFree(BlockHeader* block)
{
    block->size |= kFreeBit;
}

void SetUsed(BlockHeader* block)
{
    block->size &= ~kFreeBit;
}

bool IsPrevFree(const BlockHeader* block)
{
    return (block->size & kPrevFreeBit) != 0;
}

void SetPrevFree(BlockHeader* block)
{
    block->size |= kPrevFreeBit;
}

void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kPrevFreeBit;
}

BlockHeader* BlockFromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) - kBlockStartOffset);
}

void* BlockToPtr(const BlockHeader* block)
{
    return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(block)) + kBlockStartOffset;
}

BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) + offset);
}

BlockHeader* BlockNext(const BlockHeader* block)
{
    // The next header starts 8 bytes before the end of this block's data, since its prevPhysical
    // field overlaps the last data word.
    return OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(BlockSize(block) - kBlockHeaderOverhead));
}

BlockHeader* BlockLinkNext(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhysical = block;
    return next;
}

void MarkAsFree(BlockHeader* block)
{
    // Storing the link overwrites the last word of the block's data, so this may run only once the
    // contents are no longer needed.
    BlockHeader* next = BlockLinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}

void MarkAsUsed(BlockHeader* block)
{
    // The link in the next block is left stale: clearing the flag there is what says that the word
    // is user data again.
    BlockHeader* next = BlockNext(block);
    SetPrevUsed(next);
    SetUsed(block);
}

size_t AlignSizeUp(size_t x, size_t align)
{
    return (x + (align - 1)) & ~(align - 1);
}

size_t AlignDown(size_t x, size_t align)
{
    return x - (x & (align - 1));
}

uintptr_t AlignPtr(uintptr_t ptr, size_t align)
{
    return (ptr + (align - 1)) & ~static_cast<uintptr_t>(align - 1);
}

// 0 for a request that no block can ever serve.
size_t AdjustRequestSize(size_t size, size_t align)
{
    // Testing the size before rounding also keeps the addition in AlignSizeUp from wrapping. With
    // align 8, a size of 1 becomes 24 and 25 becomes 32.
    if (size == 0 || size >= kBlockSizeMax)
    {
        return 0;
    }
    size_t aligned = AlignSizeUp(size, align);
    if (aligned >= kBlockSizeMax)
    {
        return 0;
    }
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

// Gives the class a block of this size is filed under. Size 40 maps to row 0, column 5. Size 1000
// has its top bit at 9, so the column is (1000 >> 4) ^ 32 = 30 and the row 9 - 7 = 2, a class
// covering 992 to 1007.
void MappingInsert(size_t size, int* fl, int* sl)
{
    if (size < kSmallBlockSize)
    {
        *fl = 0;
        *sl = static_cast<int>(size) / static_cast<int>(kSmallBlockSize / kSlIndexCount);
    }
    else
    {
        int f = Fls(size);
        *sl = static_cast<int>(size >> (f - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
        *fl = f - (kFlIndexShift - 1);
    }
}

void MappingSearch(size_t size, int* fl, int* sl)
{
    if (size >= kSmallBlockSize)
    {
        // Rounds up to the next class so that any block found there is big enough without
        // measuring it. A request for 1000 becomes 1015, which maps to column 31, sizes 1008 to
        // 1023; the class of 1000 itself might offer a block of 992.
        size_t round = (size_t(1) << (Fls(size) - kSlIndexCountLog2)) - 1;
        size += round;
    }
    MappingInsert(size, fl, sl);
}

BlockHeader* SearchSuitableBlock(TlsfControl* control, int* fli, int* sli)
{
    int fl = *fli;
    int sl = *sli;
    // Columns below sl are masked out, as their blocks may be too small.
    uint32_t slMap = control->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        uint32_t flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0;
        if (flMap == 0)
        {
            return nullptr;
        }
        // Any block in a higher row is large enough, so the lowest set bits give the closest
        // class. The row and column are written back because the caller needs them to unlink the
        // block.
        fl = Ffs(flMap);
        *fli = fl;
        slMap = control->slBitmap[fl];
    }
    sl = Ffs(slMap);
    *sli = sl;
    return control->blocks[fl][sl];
}

void RemoveFreeBlock(TlsfControl* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    // Only the head of a list is recorded in the table. When the list becomes empty its column bit
    // is cleared, and the row bit goes too once no column is left, so a set row bit always means a
    // non-zero column map.
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->blockNull)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (control->slBitmap[fl] == 0)
            {
                control->flBitmap &= ~(1u << fl);
            }
        }
    }
}

void InsertFreeBlock(TlsfControl* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    // New blocks go to the head, so the most recently freed block of a class is reused first.
    block->nextFree = current;
    block->prevFree = &control->blockNull;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

void BlockRemove(TlsfControl* control, BlockHeader* block)
{
    int fl, sl;
    // The class is computed from the current size, so a block must be removed before its size
    // changes.
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(TlsfControl* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

bool BlockCanSplit(const BlockHeader* block, size_t size)
{
    // The remainder needs its own 8-byte size word and at least 24 bytes of data, 32 in all.
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    // Splitting 256 bytes at 64 puts the new size word at data offset 64 and leaves 256 - 72 = 184
    // bytes for the remainder.
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(size - kBlockHeaderOverhead));
    size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    remaining->size = remainSize;
    SetBlockSize(block, size);
    // Marks the remainder free and tells the block after it. The remainder's own link and flag for
    // the first part are left to the caller, who knows whether that part is free.
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* block)
{
    // The absorbed block's size word becomes data as well: 64 + 184 + 8 = 256. Adding multiples of
    // 8 leaves the flags of prev intact.
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    BlockLinkNext(prev);
    return prev;
}

BlockHeader* BlockMergePrev(TlsfControl* control, BlockHeader* block)
{
    if (IsPrevFree(block))
    {
        // This link may be read only because the flag was tested; otherwise the word is the
        // previous block's user data.
        BlockHeader* prev = block->prevPhysical;
        BlockRemove(control, prev);
        block = BlockAbsorb(prev, block);
    }
    return block;
}

BlockHeader* BlockMergeNext(TlsfControl* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    // The sentinel is marked used, so merging stops at the end of the pool.
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = BlockAbsorb(block, next);
    }
    return block;
}

void BlockTrimFree(TlsfControl* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        BlockHeader* remaining = BlockSplit(block, size);
        // The front part is still marked free here, so the remainder is linked to it and flagged
        // accordingly; the later MarkAsUsed clears that flag.
        BlockLinkNext(block);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void BlockTrimUsed(TlsfControl* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        BlockHeader* remaining = BlockSplit(block, size);
        // The front part stays in use, so no back link is stored: it would overwrite the last word
        // of live data.
        SetPrevUsed(remaining);
        // The block behind a used block may be free, and two free neighbours must never remain
        // unmerged.
        remaining = BlockMergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

BlockHeader* BlockTrimFreeLeading(TlsfControl* control, BlockHeader* block, size_t size)
{
    BlockHeader* remaining = block;
    if (BlockCanSplit(block, size))
    {
        // The front part gets 8 bytes less than the gap because the remainder's size word sits
        // inside it, so the remainder's data starts exactly at the aligned address. A gap of at
        // least 32 leaves the front its minimum of 24.
        remaining = BlockSplit(block, size - kBlockHeaderOverhead);
        SetPrevFree(remaining);
        BlockLinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

BlockHeader* BlockLocateFree(TlsfControl* control, size_t size)
{
    if (size == 0)
    {
        return nullptr;
    }
    int fl = 0;
    int sl = 0;
    MappingSearch(size, &fl, &sl);
    // Rounding up in the search can carry a size near the limit into a row that does not exist.
    if (fl >= kFlIndexCount)
    {
        return nullptr;
    }
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block == nullptr || block == &control->blockNull)
    {
        return nullptr;
    }
    // The indices are those of the list where the block was found, which may differ from the class
    // searched for.
    RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* BlockPrepareUsed(TlsfControl* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
    {
        return nullptr;
    }
    // Trimming comes first: MarkAsUsed must update the block that follows after the split, which
    // is then the remainder.
    BlockTrimFree(control, block, size);
    MarkAsUsed(block);
    return BlockToPtr(block);
}

BlockHeader* FirstBlock(TlsfControl* control)
{
    return OffsetToBlock(reinterpret_cast<uint8_t*>(control) + sizeof(TlsfControl),
                         -static_cast<ptrdiff_t>(kBlockHeaderOverhead));
}

void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned int>(size),
           static_cast<void*>(BlockFromPtr(ptr)));
}
} // namespace

TlsfPool TlsfCreateWithPool(void* memory, size_t bytes)
{
    if (bytes < kTlsfMinimumPoolSize)
    {
        printf("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(kTlsfMinimumPoolSize));
        return nullptr;
    }
    TlsfControl* control = static_cast<TlsfControl*>(memory);
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->blockNull.size = 0;
    control->blockNull.prevPhysical = nullptr;
    control->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            control->blocks[i][j] = &control->blockNull;
        }
    }

    size_t poolBytes = AlignDown(bytes - kTlsfControlSize - kPoolOverhead, kAlignSize);
    if (poolBytes > kBlockSizeMax)
    {
        poolBytes = AlignDown(kBlockSizeMax - kAlignSize, kAlignSize);
    }
    // The first block's previous-block link overlaps the end of the control structure; it is never
    // read because the first block's previous block is marked used.
    BlockHeader* block = FirstBlock(control);
    block->size = poolBytes;
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    // A used block of size 0 ends the pool. Its size is set first to clear whatever the memory
    // held, then it is told that the single block before it is free.
    BlockHeader* sentinel = BlockLinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

void* TlsfMalloc(TlsfPool pool, size_t size)
{
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    // A request adjusted to 0 finds no block, so sizes of 0 and oversized requests return null.
    return BlockPrepareUsed(pool, BlockLocateFree(pool, adjust), adjust);
}

void* TlsfMemalign(TlsfPool pool, size_t alignment, size_t size)
{
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0 || alignment > kBlockSizeMax)
    {
        return nullptr;
    }
    // A gap before the aligned position must hold a free block of its own.
    const size_t gapMinimum = sizeof(BlockHeader);
    // Reserves enough to move forward to an aligned address behind a usable gap. Size 100 at
    // alignment 64 gives 104 + 64 + 32 = 200, rounded to 256. If the sum exceeds the limit it
    // becomes 0 and the lookup fails.
    size_t sizeWithGap = AdjustRequestSize(adjust + alignment + gapMinimum, alignment);
    size_t alignedSize = alignment > kAlignSize ? sizeWithGap : adjust;
    BlockHeader* block = BlockLocateFree(pool, alignedSize);
    if (block != nullptr)
    {
        uintptr_t ptr = reinterpret_cast<uintptr_t>(BlockToPtr(block));
        uintptr_t aligned = AlignPtr(ptr, alignment);
        size_t gap = aligned - ptr;
        // A gap too small for a free block is widened by moving to a later aligned address. With
        // alignment 64 and data at 0x1030, 0x1040 leaves only 16 bytes, so the result moves to
        // 0x1080 with a gap of 80.
        if (gap != 0 && gap < gapMinimum)
        {
            size_t gapRemain = gapMinimum - gap;
            size_t offset = gapRemain > alignment ? gapRemain : alignment;
            aligned = AlignPtr(aligned + offset, alignment);
            gap = aligned - ptr;
        }
        if (gap != 0)
        {
            block = BlockTrimFreeLeading(pool, block, gap);
        }
    }
    return BlockPrepareUsed(pool, block, adjust);
}

void TlsfFree(TlsfPool pool, void* ptr)
{
    if (ptr == nullptr)
    {
        return;
    }
    BlockHeader* block = BlockFromPtr(ptr);
    // Marking comes before merging and insertion last, because the class depends on the final
    // merged size. The pointer is not validated; it must come from this pool and still be in use.
    MarkAsFree(block);
    block = BlockMergePrev(pool, block);
    block = BlockMergeNext(pool, block);
    BlockInsert(pool, block);
}

void* TlsfReallocAligned(TlsfPool pool, void* ptr, size_t size, size_t alignment)
{
    if (ptr != nullptr && size == 0)
    {
        TlsfFree(pool, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
    {
        return TlsfMemalign(pool, alignment, size);
    }
    BlockHeader* block = BlockFromPtr(ptr);
    BlockHeader* next = BlockNext(block);
    size_t currentSize = BlockSize(block);
    size_t combined = currentSize + BlockSize(next) + kBlockHeaderOverhead;
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    // An oversized request returns null and leaves the old block allocated.
    if (adjust == 0)
    {
        return nullptr;
    }
    bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
    // A move is needed if the address is misaligned, or if the block must grow and the space
    // behind it is used or too small. With 64 bytes here and 184 free behind, requests up to 256
    // stay in place.
    if (!aligned || (adjust > currentSize && (!IsFree(next) || adjust > combined)))
    {
        void* moved = TlsfMemalign(pool, alignment, size);
        // If no new block is found, the old one stays valid and the caller gets null.
        if (moved != nullptr)
        {
            memcpy(moved, ptr, currentSize < size ? currentSize : size);
            TlsfFree(pool, ptr);
        }
        return moved;
    }
    if (adjust > currentSize)
    {
        BlockMergeNext(pool, block);
        // The block after the absorbed one still has its previous-free flag set; this clears it
        // before the unused tail is split off.
        MarkAsUsed(block);
    }
    BlockTrimUsed(pool, block, adjust);
    return ptr;
}

size_t TlsfBlockSize(const void* ptr)
{
    return ptr == nullptr ? 0 : BlockSize(BlockFromPtr(ptr));
}

// Returns the number of failed checks, so 0 means the lists, bitmaps and physical chain agree.
int TlsfCheckPool(TlsfPool pool)
{
    int errors = 0;
    auto check = [&errors](bool condition)
    {
        if (!condition)
        {
            ++errors;
        }
    };

    // Free lists: bitmaps agree with the lists, and every listed block is free, coalesced and in
    // the class its size maps to.
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            bool flBit = (pool->flBitmap & (1u << i)) != 0;
            uint32_t slList = pool->slBitmap[i];
            bool slBit = (slList & (1u << j)) != 0;
            BlockHeader* block = pool->blocks[i][j];
            if (!flBit)
            {
                check(slList == 0);
            }
            if (!slBit)
            {
                check(block == &pool->blockNull);
                continue;
            }
            check(slList != 0);
            check(block != &pool->blockNull);
            // Bounds the walk, so a damaged list that loops back on itself still ends.
            int guard = 0;
            while (block != &pool->blockNull && guard++ < (1 << 24))
            {
                check(IsFree(block));
                check(!IsPrevFree(block));
                check(!IsFree(BlockNext(block)));
                check(IsPrevFree(BlockNext(block)));
                check(BlockSize(block) >= kBlockSizeMin);
                int fl, sl;
                MappingInsert(BlockSize(block), &fl, &sl);
                check(fl == i && sl == j);
                block = block->nextFree;
            }
        }
    }

    // Physical blocks: each block's previous-free flag matches its neighbour, free neighbours are
    // linked back, and the walk reaches the sentinel inside the pool.
    BlockHeader* block = FirstBlock(pool);
    bool prevFree = false;
    int guard = 0;
    while (!IsLast(block) && guard++ < (1 << 26))
    {
        check(IsPrevFree(block) == prevFree);
        check(BlockSize(block) >= kBlockSizeMin);
        check(!(prevFree && IsFree(block)));
        BlockHeader* next = BlockNext(block);
        if (IsFree(block))
        {
            check(next->prevPhysical == block);
        }
        prevFree = IsFree(block);
        block = next;
    }
    check(IsLast(block));
    check(IsPrevFree(block) == prevFree);
    return errors;
}

void TlsfWalkPool(TlsfPool pool, TlsfWalker walker, void* user)
{
    if (walker == nullptr)
    {
        walker = DefaultWalker;
    }
    BlockHeader* block = FirstBlock(pool);
    while (block != nullptr && !IsLast(block))
    {
        // The block's size is read again after the callback, so a walker must not free or resize
        // the block it is given.
        walker(BlockToPtr(block), BlockSize(block), !IsFree(block), user);
        block = BlockNext(block);
    }
}
