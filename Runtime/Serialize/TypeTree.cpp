/*
 * Stores a type tree as a flat node array in depth-first order, where the levels alone tell
 * parents, children and siblings apart. Cursors hold a tree and an index and find their neighbours
 * by scanning levels. Names are offsets into either the shared common strings or the tree's own
 * zero-terminated buffer, told apart by one flag bit. Building adds a node and then names it; a
 * tree filled from a file needs CheckTypeTree before cursors can rely on its order.
 */
#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Utilities/CommonStrings.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace
{
TypeTreeNode NewNode(uint8_t level)
{
    TypeTreeNode node;
    node.version = 1;
    node.level = level;
    node.isArray = 0;
    // Offset 0 is the start of the tree's own strings, not a reserved empty name, so both names
    // need setting afterwards.
    node.typeName = 0;
    node.fieldName = 0;
    node.byteSize = -1;
    node.index = -1;
    node.metaFlags = 0;
    return node;
}

bool NameOffsetIsValid(const TypeTree& tree, uint32_t offset)
{
    if ((offset & kCommonStringOffsetBit) != 0)
    {
        return (offset & ~kCommonStringOffsetBit) < kCommonStringsSize;
    }
    return offset < tree.GetStrings().size();
}
} // namespace

const TypeTreeNode& TypeNodeCursor::GetNode() const
{
    assert(m_Tree != nullptr);
    return m_Tree->GetNode(m_Index);
}

const char* TypeNodeCursor::FieldName() const
{
    return m_Tree->DecodeName(GetNode().fieldName);
}

const char* TypeNodeCursor::TypeName() const
{
    return m_Tree->DecodeName(GetNode().typeName);
}

TypeNodeCursor TypeNodeCursor::FirstChild() const
{
    if (m_Tree == nullptr)
    {
        return TypeNodeCursor();
    }
    // A first child can only be the very next node. With levels 0, 1, 2, 1, index 1 has its child
    // at index 2, while index 2 is followed by a shallower node and is a leaf.
    uint32_t next = m_Index + 1;
    if (next < m_Tree->GetNodeCount() && m_Tree->GetNode(next).level == GetNode().level + 1)
    {
        return TypeNodeCursor(m_Tree, next);
    }
    return TypeNodeCursor();
}

TypeNodeCursor TypeNodeCursor::NextSibling() const
{
    if (m_Tree == nullptr)
    {
        return TypeNodeCursor();
    }
    uint8_t level = GetNode().level;
    // Deeper nodes belong to this node's subtree and are passed over; a shallower one ends the
    // parent's children. With levels 0, 1, 2, 1, index 1 finds index 3 and index 2 finds none.
    for (uint32_t i = m_Index + 1; i < m_Tree->GetNodeCount(); ++i)
    {
        uint8_t other = m_Tree->GetNode(i).level;
        if (other == level)
        {
            return TypeNodeCursor(m_Tree, i);
        }
        if (other < level)
        {
            break;
        }
    }
    return TypeNodeCursor();
}

TypeNodeCursor TypeNodeCursor::Parent() const
{
    if (m_Tree == nullptr)
    {
        return TypeNodeCursor();
    }
    uint8_t level = GetNode().level;
    // The condition decrements before the body runs, so the scan covers the nodes before this one
    // down to index 0, and the root gets the end cursor.
    for (uint32_t i = m_Index; i-- > 0;)
    {
        if (m_Tree->GetNode(i).level + 1 == level)
        {
            return TypeNodeCursor(m_Tree, i);
        }
    }
    return TypeNodeCursor();
}

TypeNodeCursor TypeNodeCursor::LastChild() const
{
    TypeNodeCursor child = FirstChild();
    if (child.IsEnd())
    {
        return child;
    }
    for (TypeNodeCursor next = child.NextSibling(); !next.IsEnd(); next = next.NextSibling())
    {
        child = next;
    }
    return child;
}

int32_t TypeNodeCursor::ByteOffset() const
{
    const dynamic_array<int32_t>& offsets = m_Tree->GetByteOffsets();
    return m_Index < offsets.size() ? offsets[m_Index] : -1;
}

TypeTree::TypeTree()
    : m_Nodes(kMemTypeTree)
    , m_Strings(kMemTypeTree)
    , m_ByteOffsets(kMemTypeTree)
{
    m_Nodes.push_back(NewNode(0));
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_Strings.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(NewNode(0));
}

TypeNodeCursor TypeTree::AddChild(TypeNodeCursor parent)
{
    assert(parent.GetTree() == this);
    uint8_t level = static_cast<uint8_t>(m_Nodes[parent.GetIndex()].level + 1);
    // Nodes are only appended, so the parent must be the last node or one of its ancestors;
    // otherwise the new node would fall under a different parent.
    m_Nodes.push_back(NewNode(level));
    return TypeNodeCursor(this, static_cast<uint32_t>(m_Nodes.size() - 1));
}

void TypeTree::SetTypeName(TypeNodeCursor node, const char* text)
{
    uint32_t offset = InternString(text);
    m_Nodes[node.GetIndex()].typeName = offset;
}

void TypeTree::SetFieldName(TypeNodeCursor node, const char* text)
{
    uint32_t offset = InternString(text);
    m_Nodes[node.GetIndex()].fieldName = offset;
}

uint32_t TypeTree::InternString(const char* text)
{
    int32_t common = GetCommonStringOffset(text);
    if (common >= 0)
    {
        return static_cast<uint32_t>(common) | kCommonStringOffsetBit;
    }
    size_t length = std::strlen(text);
    size_t size = m_Strings.size();
    // Compares one whole string at a time. With "ab" and "cd" stored, a search for "cd" fails at
    // 0, steps past the zero at 2 and matches at 3; a tail such as "b" does not match.
    for (size_t start = 0; start < size;)
    {
        size_t end = start;
        while (end < size && m_Strings[end] != '\0')
        {
            ++end;
        }
        if (end - start == length && std::memcmp(m_Strings.data() + start, text, length) == 0)
        {
            return static_cast<uint32_t>(start);
        }
        start = end + 1;
    }
    // The text may not point into the strings themselves (common names never do).
    m_Strings.insert(m_Strings.end(), text, text + length + 1);
    return static_cast<uint32_t>(size);
}

void TypeTree::SetByteOffset(TypeNodeCursor node, int32_t offset)
{
    uint32_t index = node.GetIndex();
    if (m_ByteOffsets.size() <= index)
    {
        // Nodes passed over read as -1, the same answer ByteOffset gives beyond the end of this
        // array.
        m_ByteOffsets.resize_initialized(index + 1, -1);
    }
    m_ByteOffsets[index] = offset;
}

const char* TypeTree::DecodeName(uint32_t offset) const
{
    if ((offset & kCommonStringOffsetBit) != 0)
    {
        uint32_t common = offset & ~kCommonStringOffsetBit;
        return common < kCommonStringsSize ? CommonStrings + common : GetCommonEmptyString();
    }
    // Strings filled from a file need not end with a zero; then nothing in them is used.
    if (offset >= m_Strings.size() || m_Strings.back() != '\0')
    {
        return GetCommonEmptyString();
    }
    // This points into the string buffer, so it must not be kept across adding a name or Reset.
    return m_Strings.data() + offset;
}

bool CheckTypeTree(const TypeTree& tree, EngineString* problem)
{
    char text[160];
    auto fail = [&](const char* what, size_t index)
    {
        if (problem != nullptr)
        {
            snprintf(text, sizeof(text), "type tree node %zu: %s", index, what);
            *problem = text;
        }
        return false;
    };

    const dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    if (nodes.empty())
    {
        return fail("the tree has no root", 0);
    }
    if (nodes.size() > UINT32_MAX)
    {
        return fail("too many nodes", 0);
    }
    if (!tree.GetStrings().empty() && tree.GetStrings().back() != '\0')
    {
        return fail("the string buffer does not end with a zero", 0);
    }
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const TypeTreeNode& node = nodes[i];
        // Only the root has level 0, and levels deepen one step at a time: 0, 1, 3 fails at index
        // 2, while climbing several levels at once, as in 0, 1, 2, 1, 2, 3, 1, is fine.
        if (i == 0 ? node.level != 0 : node.level == 0 || node.level > nodes[i - 1].level + 1)
        {
            return fail("bad level order", i);
        }
        if (!NameOffsetIsValid(tree, node.typeName) || !NameOffsetIsValid(tree, node.fieldName))
        {
            return fail("name offset outside the string buffer", i);
        }
    }
    // A separate pass, because the cursors used here need the level order already proven.
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i].isArray != 0)
        {
            TypeNodeCursor size = TypeNodeCursor(&tree, static_cast<uint32_t>(i)).FirstChild();
            if (size.IsEnd() || size.NextSibling().IsEnd())
            {
                return fail("array without \"size\" and \"data\" children", i);
            }
        }
    }
    return true;
}

size_t PathComponentLength(const char* path)
{
    const char* dot = std::strchr(path, '.');
    return dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
}

TypeNodeCursor FindTypeNodeByPath(TypeNodeCursor cursor, const char* path)
{
    size_t length = PathComponentLength(path);
    for (TypeNodeCursor child = cursor.FirstChild(); !child.IsEnd(); child = child.NextSibling())
    {
        const char* name = child.FieldName();
        // Equality over the first characters shows that the name is at least that long, so
        // name[length] can be read; the zero there keeps "m_Size" from matching "m_SizeDelta".
        if (std::strncmp(name, path, length) == 0 && name[length] == '\0')
        {
            if (path[length] == '.')
            {
                // The first child with this name decides; later siblings of the same name are not
                // tried if the rest of the path fails.
                return FindTypeNodeByPath(child, path + length + 1);
            }
            return child;
        }
    }
    return TypeNodeCursor();
}

bool CommonStringsEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    if (IsCommonStringPointer(a) && IsCommonStringPointer(b))
    {
        // Two common strings are told apart by address alone, without reading their text.
        return a == b;
    }
    return std::strcmp(a, b) == 0;
}

bool TypeTreesEqual(TypeNodeCursor a, TypeNodeCursor b)
{
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    // Of the meta flags only alignment counts: 0x4000 and 0x4800 differ in 0x800, which the mask
    // drops. Index and isArray are not compared.
    if (na.byteSize != nb.byteSize || na.version != nb.version ||
        ((na.metaFlags ^ nb.metaFlags) & kAlignBytesFlag) != 0 || !CommonStringsEqual(a.FieldName(), b.FieldName()) ||
        !CommonStringsEqual(a.TypeName(), b.TypeName()))
    {
        return false;
    }
    TypeNodeCursor ca = a.FirstChild();
    TypeNodeCursor cb = b.FirstChild();
    for (; !ca.IsEnd() && !cb.IsEnd(); ca = ca.NextSibling(), cb = cb.NextSibling())
    {
        if (!TypeTreesEqual(ca, cb))
        {
            return false;
        }
    }
    // The loop stops at the shorter child list, so both must have ended.
    return ca.IsEnd() && cb.IsEnd();
}
