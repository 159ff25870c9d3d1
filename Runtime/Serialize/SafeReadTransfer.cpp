/*
 * Finds fields by name in a stored type tree and works out where their bytes lie by walking over
 * the data in front of them. Init checks the tree and sets the byte range; BeginField then pushes
 * a level onto m_Levels, reads use that level's position, and EndField pops it, so the two calls
 * must pair up. m_Arrays tracks the current element of open arrays. Advance supplies positions by
 * stepping over stored data, and ReadBytesAt checks reads against the object's range. Once
 * m_Corrupt is set, BeginField answers kNotFound until the next Init.
 */
#include "Runtime/Serialize/SafeReadTransfer.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/RenamedFieldTable.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TypeConversions.h"

#include <algorithm>
#include <cstring>

namespace
{
// Larger positions or sizes come only from corrupt files; the bound keeps every sum far from wrapping.
constexpr uint64_t kMaxStreamPosition = uint64_t(1) << 62;

bool HasAlignFlags(const TypeTreeNode& node)
{
    return (node.metaFlags & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0;
}

// Elements of such a node can be located by multiplication. A 5-byte element that is aligned
// afterwards starts at 0, 8 and 16, not at 0, 5 and 10, so aligned nodes have to be walked one by
// one.
bool IsFixedUnaligned(const TypeTreeNode& node)
{
    return node.byteSize >= 0 && !HasAlignFlags(node);
}
} // namespace

SafeReadTransfer::SafeReadTransfer()
    : m_Levels(kMemSerialization)
    , m_Arrays(kMemSerialization)
{
}

// State is reset before the checks, so after a refusal m_Valid is false, the range is empty and no
// level of an earlier read remains.
bool SafeReadTransfer::Init(TypeNodeCursor root, uint64_t dataPosition, uint64_t byteSize, uint32_t flags,
                            MemLabelIdentifier label)
{
    m_Flags = flags;
    m_MemLabel = label;
    m_Levels.clear();
    m_Arrays.clear();
    m_DidReadLastField = false;
    m_Corrupt = false;
    m_Valid = false;
    m_Tree = root.GetTree();
    m_Root = root.GetIndex();
    m_DataPosition = dataPosition;
    m_End = dataPosition;
    m_BlobPosition = dataPosition;

    EngineString problem;
    if (m_Tree == nullptr)
    {
        ReportSerializeMessage("The stored type tree is missing; the object is not read.", kReportError);
        return false;
    }
    if (!CheckTypeTree(*m_Tree, &problem))
    {
        ReportSerializeMessageF(kReportCorruptStream, "The stored type tree is corrupted (%s); the object is not read.",
                                problem.c_str());
        return false;
    }
    if (dataPosition > kMaxStreamPosition || byteSize > kMaxStreamPosition)
    {
        ReportSerializeMessage("The object's byte range is corrupted; the object is not read.", kReportCorruptStream);
        return false;
    }
    m_End = dataPosition + byteSize;
    m_Valid = true;
    return true;
}

void SafeReadTransfer::ReportCorrupt(const char* what)
{
    if (!m_Corrupt)
    {
        ReportSerializeMessageF(kReportCorruptStream, "The object's stored data is corrupted: %s.", what);
    }
    m_Corrupt = true;
}

void SafeReadTransfer::ReadBytesAt(uint64_t position, void* destination, size_t size)
{
    if (size == 0)
    {
        return;
    }
    // The position is compared with m_End first, so the subtraction cannot go below zero. With
    // m_End 120, 8 bytes at 116 are refused because only 4 are left.
    if (m_Corrupt || m_Cache.GetCacher() == nullptr || position < m_DataPosition || position > m_End ||
        size > m_End - position)
    {
        ReportCorrupt("a field lies outside the object");
        std::memset(destination, 0, size);
        return;
    }
    if (size <= 8)
    {
        // Positioned read: copies straight from the current block when the value lies inside it.
        uint8_t buffer[8];
        uint64_t blockStart = static_cast<uint64_t>(m_Cache.m_BlockIndex) * m_Cache.m_BlockSize;
        // The value must lie wholly within the loaded bytes. With 4096-byte blocks and block 2
        // current, position 8200 is offset 8, so 4 bytes need a window of at least 12; otherwise
        // the read goes through SetPosition.
        if (m_Cache.m_BlockIndex >= 0 && position >= blockStart &&
            position - blockStart + size <= static_cast<uint64_t>(m_Cache.m_WindowEnd - m_Cache.m_BlockBegin))
        {
            std::memcpy(buffer, m_Cache.m_BlockBegin + (position - blockStart), size);
            m_Cache.m_Cursor = m_Cache.m_BlockBegin + (position - blockStart) + size;
        }
        else
        {
            m_Cache.SetPosition(position);
            ReadCachedBytesLarge(m_Cache, buffer, size); // any block size, even one below 8 bytes
        }
        std::memcpy(destination, buffer, size);
    }
    else
    {
        m_Cache.SetPosition(position);
        ReadCachedBytesLarge(m_Cache, destination, size);
    }
    if (m_Cache.IsOutOfBounds())
    {
        // The cursor has reported the stream's end; its reads delivered zeros.
        m_Corrupt = true;
    }
}

// Sizes known from the tree are added without touching the data, but an array's stored count has
// to be read, which can itself mark the object corrupt.
bool SafeReadTransfer::Advance(uint32_t index, uint64_t& position, int depth)
{
    const TypeTreeNode& node = Node(index);
    // The node's own align flag does not rule out this shortcut, because its padding is added at
    // the end of the method; alignment further down does, since it falls between the children.
    if (node.byteSize >= 0 && (node.metaFlags & kAnyChildUsesAlignBytesFlag) == 0)
    {
        position += static_cast<uint64_t>(node.byteSize);
    }
    else if (node.isArray != 0)
    {
        uint32_t count = 0;
        if (position > m_End || m_End - position < 4)
        {
            return false;
        }
        ReadValueAt(position, count);
        position += 4;
        // A checked tree gives every array its "size" and "data" children.
        TypeNodeCursor element = TypeNodeCursor(m_Tree, index).FirstChild().NextSibling();
        const TypeTreeNode& elementNode = element.GetNode();
        if (IsFixedUnaligned(elementNode))
        {
            // With 20 bytes left and 8-byte elements, 20 / 8 allows 2, so a count of 3 is refused.
            // The zero test keeps empty elements out of the division.
            if (elementNode.byteSize != 0 && count > (m_End - position) / static_cast<uint64_t>(elementNode.byteSize))
            {
                ReportCorrupt("an array count does not fit the object");
                return false;
            }
            position += uint64_t(count) * static_cast<uint64_t>(elementNode.byteSize);
        }
        else
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                uint64_t before = position;
                if (!Advance(element.GetIndex(), position, depth + 1))
                {
                    return false;
                }
                // The walk depends only on the position, so an element that took no bytes
                // means every later one takes none either.
                if (position == before)
                {
                    break;
                }
            }
        }
    }
    else
    {
        for (TypeNodeCursor child = TypeNodeCursor(m_Tree, index).FirstChild(); !child.IsEnd();
             child = child.NextSibling())
        {
            if (!Advance(child.GetIndex(), position, depth + 1))
            {
                return false;
            }
        }
    }
    if ((node.metaFlags & kAlignBytesFlag) != 0)
    {
        // Rounds up to a multiple of 4 counted from the start of the stream, not of the object: 13
        // becomes 16, and 16 stays.
        position = (position + 3) & ~uint64_t(3);
    }
    return position <= m_End && !m_Corrupt;
}

// For a structure of a 4-byte integer and a variable-size array the bound is 4 + 4 = 8, the array
// counting as if empty. An aligned node with no children adds 0, which is still a lower bound.
uint64_t SafeReadTransfer::MinimumDataSize(uint32_t index) const
{
    const TypeTreeNode& node = Node(index);
    if (IsFixedUnaligned(node))
    {
        return static_cast<uint64_t>(node.byteSize);
    }
    if (node.isArray != 0)
    {
        return 4;
    }
    // Tree depth is at most 256 levels, so the recursion is bounded.
    uint64_t sum = 0;
    for (TypeNodeCursor child = TypeNodeCursor(m_Tree, index).FirstChild(); !child.IsEnd(); child = child.NextSibling())
    {
        sum += MinimumDataSize(child.GetIndex());
    }
    return sum;
}

void SafeReadTransfer::NodeDataSize(TypeNodeCursor node, uint64_t& position)
{
    if (m_Valid && node.GetTree() == m_Tree && position <= m_End)
    {
        Advance(node.GetIndex(), position, 0);
    }
}

SafeReadTransfer::ArrayState* SafeReadTransfer::CurrentArrayFor(size_t levelDepth)
{
    if (m_Arrays.empty() || m_Arrays.back().levelDepth != levelDepth)
    {
        return nullptr;
    }
    return &m_Arrays.back();
}

// Any answer but kNotFound leaves a level pushed, even kFoundOtherType, so that a converter can
// read at the current position. typeName is kept as a pointer, so its text must live until the
// matching EndField.
int SafeReadTransfer::BeginField(const char* name, const char* typeName, ConversionFunction* converter, bool anyType)
{
    if (converter != nullptr)
    {
        *converter = nullptr;
    }
    m_DidReadLastField = false;
    if (!m_Valid || m_Corrupt)
    {
        return kNotFound;
    }

    if (m_Levels.empty())
    {
        TypeNodeCursor root(m_Tree, m_Root);
        if (!CommonStringsEqual(name, root.FieldName()))
        {
            ReportSerializeMessage("name != m_OldBaseType.Name ()", kReportError);
        }
        TypeNodeCursor first = root.FirstChild();
        m_Levels.push_back(
            Level{m_Root, typeName, m_DataPosition, 1, m_DataPosition, first.IsEnd() ? -1 : int64_t(first.GetIndex())});
        return kFound;
    }

    const size_t depth = m_Levels.size() - 1;
    const TypeNodeCursor levelNode(m_Tree, m_Levels[depth].node);

    // Fields asked for in stored order are found at the resume point with one comparison.
    TypeNodeCursor found;
    uint64_t position = m_Levels[depth].resumePosition;
    if (m_Levels[depth].resumeNode >= 0)
    {
        for (TypeNodeCursor node(m_Tree, static_cast<uint32_t>(m_Levels[depth].resumeNode)); !node.IsEnd();
             node = node.NextSibling())
        {
            if (CommonStringsEqual(node.FieldName(), name))
            {
                found = node;
                break;
            }
            Advance(node.GetIndex(), position, 0);
            if (m_Corrupt)
            {
                return kNotFound;
            }
        }
    }
    // If x, y and z are stored and z was read last, a request for x fails from z onwards and
    // succeeds here. An absent field returns before the resume point is changed, so the next
    // search starts where this one did.
    if (found.IsEnd())
    {
        // Reordered or renamed: scan the level from its start, accepting the field's old names.
        const RenamedFieldTable* renames = GetRenamedFieldTable();
        const RenamedFieldTable::OldNames* oldNames =
            renames != nullptr ? renames->FindOldNames(m_Levels[depth].typeName, name) : nullptr;
        position = m_Levels[depth].position;
        for (TypeNodeCursor node = levelNode.FirstChild(); !node.IsEnd(); node = node.NextSibling())
        {
            const char* stored = node.FieldName();
            if (CommonStringsEqual(stored, name) || (oldNames != nullptr && oldNames->count(stored) != 0))
            {
                found = node;
                break;
            }
            Advance(node.GetIndex(), position, 0);
            if (m_Corrupt)
            {
                return kNotFound;
            }
        }
        if (found.IsEnd())
        {
            return kNotFound;
        }
    }
    // The resume point stays on the found node, not after it, and is stored before the element
    // offset is added. Repeated requests for "data" therefore find the node again with the
    // position of element 0.
    m_Levels[depth].resumeNode = found.GetIndex();
    m_Levels[depth].resumePosition = position;

    const TypeTreeNode& foundNode = found.GetNode();
    if (levelNode.GetNode().isArray != 0 && found != levelNode.FirstChild())
    {
        // An element: element i of the array lies after i earlier elements.
        ArrayState* state = CurrentArrayFor(depth);
        int64_t i = state != nullptr ? state->elementIndex : 0;
        if (IsFixedUnaligned(foundNode))
        {
            uint64_t size = static_cast<uint64_t>(foundNode.byteSize);
            uint64_t room = position <= m_End ? m_End - position : 0;
            // With 40 bytes left and 12-byte elements, index 3 gives offset 36, while index 4
            // exceeds 40 / 12 = 3. Dividing first keeps a large index from overflowing the
            // product.
            if (size != 0 && static_cast<uint64_t>(i) > room / size)
            {
                position = m_End + 1; // past the object: reading it reports
            }
            else
            {
                position += static_cast<uint64_t>(i) * size;
            }
        }
        else
        {
            uint64_t at = position;
            int64_t from = 0;
            // Sequential reads walk over one element per call, from the cached start of the
            // previous one. A seek backwards, or the initial cachedIndex of INT64_MAX, fails this
            // test and walks again from element 0.
            if (state != nullptr && state->cachedIndex <= i)
            {
                at = state->cachedPosition;
                from = state->cachedIndex;
            }
            for (; from < i; ++from)
            {
                uint64_t before = at;
                if (!Advance(found.GetIndex(), at, 0))
                {
                    break;
                }
                if (at == before)
                {
                    break;
                }
            }
            if (m_Corrupt)
            {
                return kNotFound;
            }
            if (state != nullptr)
            {
                state->cachedPosition = at;
                state->cachedIndex = i;
            }
            position = at;
        }
        if (state != nullptr)
        {
            ++state->elementIndex;
        }
    }

    TypeNodeCursor first = found.FirstChild();
    m_Levels.push_back(
        Level{found.GetIndex(), typeName, position, 1, position, first.IsEnd() ? -1 : int64_t(first.GetIndex())});

    const TypeTreeNode& entered = Node(found.GetIndex());
    if (anyType || CommonStringsEqual(found.TypeName(), typeName))
    {
        return IsFixedUnaligned(entered) ? kFoundFixedSize : kFound;
    }
    if (converter != nullptr)
    {
        const ConversionTable* conversions = GetConversionTable();
        *converter = conversions != nullptr ? conversions->Find(found.TypeName(), typeName) : nullptr;
    }
    return kFoundOtherType;
}

void SafeReadTransfer::EndField()
{
    if (m_Levels.empty())
    {
        return;
    }
    m_Levels.pop_back();
    // Array states of the level just left go with it, even when EndArrayField was not called.
    while (!m_Arrays.empty() && m_Arrays.back().levelDepth >= m_Levels.size())
    {
        m_Arrays.pop_back();
    }
    m_DidReadLastField = true;
}

bool SafeReadTransfer::BeginArrayField(const char* name, const char* typeName, uint32_t& count)
{
    if (BeginField(name, typeName, nullptr, false) == kNotFound)
    {
        return false;
    }
    ConversionFunction converter = nullptr;
    int result = BeginField(CommonName::Size(), BasicSerializeType<int32_t>::TypeName(), &converter, false);
    uint64_t countPosition = 0;
    if (result != kNotFound)
    {
        countPosition = GetCurrentPosition();
        if (result > 0)
        {
            ReadCurrentValue(count);
        }
        else if (converter != nullptr)
        {
            converter(&count, *this);
        }
        EndField();

        // A stored count is checked against the bytes left before any container is resized: each
        // element takes at least its fixed fields and 4 bytes per array count.
        TypeNodeCursor element = GetCurrentNode().FirstChild().NextSibling();
        uint64_t minimum = 1;
        if (GetCurrentNode().GetNode().isArray != 0 && !element.IsEnd())
        {
            // At least 1, so an element whose lower bound is 0 does not cause a division by zero.
            minimum = std::max<uint64_t>(MinimumDataSize(element.GetIndex()), 1);
        }
        uint64_t dataStart = countPosition + 4;
        uint64_t room = dataStart <= m_End ? m_End - dataStart : 0;
        // With 32 bytes left and elements of at least 4, up to 8 fit and a count of 10 is refused.
        // A stored -1 reads as 4294967295 and fails here too unless that many elements could fit.
        if (!m_Corrupt && count > room / minimum)
        {
            ReportCorrupt("an array count does not fit the object");
        }
        m_BlobPosition = dataStart;
    }
    if (m_Corrupt)
    {
        EndField();
        return false;
    }
    // INT64_MAX as cachedIndex means that no element position is known yet. levelDepth ties the
    // state to this level, so a nested array's own state is not mixed up with it.
    m_Arrays.push_back(ArrayState{0, m_Levels.back().position, INT64_MAX, m_Levels.size() - 1});
    return true;
}

void SafeReadTransfer::EndArrayField()
{
    if (!m_Arrays.empty() && m_Arrays.back().levelDepth == m_Levels.size() - 1)
    {
        m_Arrays.pop_back();
    }
    EndField();
}

void SafeReadTransfer::SeekArrayElement(uint32_t index)
{
    if (!m_Levels.empty())
    {
        if (ArrayState* state = CurrentArrayFor(m_Levels.size() - 1))
        {
            state->elementIndex = index;
        }
    }
}

void SafeReadTransfer::DeclareVersion(int32_t version)
{
    if (!m_Levels.empty())
    {
        m_Levels.back().expectedVersion = version;
    }
}

bool SafeReadTransfer::FileVersionIsCurrent() const
{
    return !m_Levels.empty() && Node(m_Levels.back().node).version == m_Levels.back().expectedVersion;
}

bool SafeReadTransfer::FileVersionEquals(int32_t version) const
{
    return !m_Levels.empty() && Node(m_Levels.back().node).version == version;
}

bool SafeReadTransfer::FileVersionAtMost(int32_t version) const
{
    return !m_Levels.empty() && Node(m_Levels.back().node).version <= version;
}

// BeginField looks up old field names under this type name, so a change affects later searches
// among the current field's children. The pointer is kept, so the text must outlive the level.
void SafeReadTransfer::SetCurrentTypeName(const char* typeName)
{
    if (!m_Levels.empty())
    {
        m_Levels.back().typeName = typeName;
    }
}

void SafeReadTransfer::TransferBlobSize(uint32_t& size, const char* name)
{
    // Only a count read from the file says how many bytes follow it.
    uint32_t count = 0;
    // This value marks that no count was read. If the stored array has no "size", BeginArrayField
    // still succeeds but leaves the mark, and size becomes 0.
    m_BlobPosition = UINT64_MAX;
    bool found = BeginArrayField(name, CommonName::TypelessData(), count);
    if (found)
    {
        EndArrayField();
    }
    // A refused count is never handed out: callers allocate by it.
    size = found && m_BlobPosition != UINT64_MAX ? count : 0;
}

// Depends on the position left by TransferBlobSize. Entering another array in between overwrites
// m_BlobPosition, so the bytes must be read before that.
void SafeReadTransfer::TransferBlobBytes(uint32_t size, void* buffer)
{
    if (size != 0 && buffer != nullptr)
    {
        ReadBytesAt(m_BlobPosition, buffer, size);
    }
}

TypeNodeCursor SafeReadTransfer::GetCurrentNode() const
{
    return m_Levels.empty() ? TypeNodeCursor() : TypeNodeCursor(m_Tree, m_Levels.back().node);
}

uint64_t SafeReadTransfer::GetCurrentPosition() const
{
    return m_Levels.empty() ? m_DataPosition : m_Levels.back().position;
}

// Moves the open level in place instead of closing and reopening it: with first 100 and 12-byte
// elements, n = 3 gives 136. n counts from first, not from the current element.
void SafeReadTransfer::StepFixedElement(uint64_t first, uint32_t n)
{
    if (m_Levels.empty())
    {
        return;
    }
    Level& level = m_Levels.back();
    const TypeTreeNode& node = Node(level.node);
    uint64_t size = node.byteSize > 0 ? static_cast<uint64_t>(node.byteSize) : 0;
    // n is below a count that was checked against the object, so this cannot wrap.
    level.position = first + uint64_t(n) * size;
    // The search among the element's children must restart too, or the fields of a structure would
    // be looked up at the previous element's positions.
    level.resumePosition = level.position;
    TypeNodeCursor child = TypeNodeCursor(m_Tree, level.node).FirstChild();
    level.resumeNode = child.IsEnd() ? -1 : int64_t(child.GetIndex());
    if (m_Levels.size() >= 2)
    {
        // The array's level lies just below the element's. Its index is advanced as BeginField
        // would have done, so a later request for "data" continues after this element.
        if (ArrayState* state = CurrentArrayFor(m_Levels.size() - 2))
        {
            ++state->elementIndex;
        }
    }
}
