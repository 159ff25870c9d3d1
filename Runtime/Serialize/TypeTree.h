#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// One field of a serialized layout. The same 24 bytes in memory and in files.
struct TypeTreeNode
{
    int16_t version;
    uint8_t level;      // 0 for the root; a child is one deeper than its parent
    uint8_t isArray;    // an array node has the children "size" and "data"
    uint32_t typeName;  // name offsets: bit 31 set is an offset into the common-string buffer,
    uint32_t fieldName; // clear is an offset into the tree's own strings
    int32_t byteSize;   // -1 when variable
    int32_t index;      // creation order among indexed nodes, -1 for none
    uint32_t metaFlags;
};

static_assert(sizeof(TypeTreeNode) == 24, "type-tree nodes are stored byte for byte");

constexpr uint32_t kCommonStringOffsetBit = 0x80000000u;

class TypeTree;

// Names one node of a tree; a cursor without a tree is the end cursor.
class TypeNodeCursor
{
public:
    TypeNodeCursor() = default;

    TypeNodeCursor(const TypeTree* tree, uint32_t index)
        : m_Tree(tree)
        , m_Index(index)
    {
    }

    bool IsEnd() const { return m_Tree == nullptr; }

    explicit operator bool() const { return m_Tree != nullptr; }

    bool operator==(const TypeNodeCursor& other) const = default;

    const TypeTree* GetTree() const { return m_Tree; }

    uint32_t GetIndex() const { return m_Index; }

    const TypeTreeNode& GetNode() const;
    const char* FieldName() const;
    const char* TypeName() const;

    // The next node when it is exactly one level deeper.
    TypeNodeCursor FirstChild() const;
    // The first later node of the same level, unless a shallower node comes first.
    TypeNodeCursor NextSibling() const;
    TypeNodeCursor Parent() const;
    TypeNodeCursor LastChild() const;
    // The field's byte offset inside the described object, or -1.
    int32_t ByteOffset() const;

private:
    const TypeTree* m_Tree = nullptr;
    uint32_t m_Index = 0;
};

// The serialized layout of one class: nodes in pre-order (node 0 is the root), the names that are
// not common strings, and, for trees generated from a live object, each field's byte offset.
class TypeTree
{
public:
    TypeTree();

    // Back to a new tree: one root node, no strings, no offsets.
    void Reset();

    TypeNodeCursor Root() const { return TypeNodeCursor(this, 0); }

    // Appends a child of the parent; children always go at the end, so trees are built depth-first.
    TypeNodeCursor AddChild(TypeNodeCursor parent);

    void SetTypeName(TypeNodeCursor node, const char* text);
    void SetFieldName(TypeNodeCursor node, const char* text);
    // The offset code of the text: a common string's buffer offset with bit 31, else its place in
    // the tree's strings (appended once).
    uint32_t InternString(const char* text);
    void SetByteOffset(TypeNodeCursor node, int32_t offset);

    // The text of an encoded name; the empty string for an offset outside its buffer.
    const char* DecodeName(uint32_t offset) const;

    size_t GetNodeCount() const { return m_Nodes.size(); }

    TypeTreeNode& GetNode(uint32_t index) { return m_Nodes[index]; }

    const TypeTreeNode& GetNode(uint32_t index) const { return m_Nodes[index]; }

    // Raw access for the file readers, which fill nodes and strings straight from a stream and
    // must then pass the tree through CheckTypeTree.
    dynamic_array<TypeTreeNode>& GetNodes() { return m_Nodes; }

    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }

    dynamic_array<char>& GetStrings() { return m_Strings; }

    const dynamic_array<char>& GetStrings() const { return m_Strings; }

    const dynamic_array<int32_t>& GetByteOffsets() const { return m_ByteOffsets; }

private:
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_Strings;
    dynamic_array<int32_t> m_ByteOffsets;
};

// Whether a tree from outside can be walked: a root at level 0 followed by nodes in pre-order, no
// level deeper than one below the previous node, every array with its "size" and "data" children
// and every name offset inside its buffer. On a fault the problem text says which node.
bool CheckTypeTree(const TypeTree& tree, EngineString* problem);

// Length of the first dot-separated component of a path.
size_t PathComponentLength(const char* path);

// The node named by a dotted path of field names below the cursor, or the end cursor.
TypeNodeCursor FindTypeNodeByPath(TypeNodeCursor cursor, const char* path);

// Name pointers: both null are equal; two pointers into the common-string buffer are equal only
// when they are the same pointer; otherwise the texts are compared.
bool CommonStringsEqual(const char* a, const char* b);

// Byte size, version, names and the align bit of every node, children pairwise; isArray, level,
// index and the other meta flags are not compared.
bool TypeTreesEqual(TypeNodeCursor a, TypeNodeCursor b);
