#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// A document of elements held in memory for a record's copy, which is written and read back without
// ever being printed. Its handles offer the part of pugixml's node interface the XML serializer's
// writer and reader use, so both run unchanged over either document; every node is an element, its
// text held on it rather than in a child node. Element and attribute names are not copied: they must
// outlive the tree (member names kept for the process, class names, literals). Texts are copied.
namespace Managed
{
class XmlElementTree;

namespace XmlTreeData
{
struct Attribute
{
    const char* name;
    const char* value;
    Attribute* next;
};

struct Node
{
    const char* name;
    const char* text;
    size_t textSize;
    Node* firstChild;
    Node* lastChild;
    Node* nextSibling;
    Attribute* firstAttribute;
    Attribute* lastAttribute;
};
} // namespace XmlTreeData

class XmlTreeAttribute
{
public:
    XmlTreeAttribute(XmlTreeData::Attribute* data, XmlElementTree* tree)
        : m_Data(data)
        , m_Tree(tree)
    {
    }

    explicit operator bool() const { return m_Data != nullptr; }

    const char* value() const { return m_Data != nullptr ? m_Data->value : ""; }

    // Copies the value.
    bool set_value(const char* value);

private:
    XmlTreeData::Attribute* m_Data;
    XmlElementTree* m_Tree;
};

class XmlTreeText
{
public:
    XmlTreeText(XmlTreeData::Node* data, XmlElementTree* tree)
        : m_Data(data)
        , m_Tree(tree)
    {
    }

    // "" for an element without text, as pugixml answers.
    const char* get() const { return m_Data != nullptr && m_Data->text != nullptr ? m_Data->text : ""; }

    std::string_view view() const
    {
        return m_Data != nullptr && m_Data->text != nullptr ? std::string_view(m_Data->text, m_Data->textSize)
                                                            : std::string_view();
    }

    // Copies the text up to its first NUL, as pugixml does.
    bool set(const char* text) { return set(text, std::strlen(text)); }

    // Copies `size` characters; the text must hold no NUL among them.
    bool set(const char* text, size_t size);

private:
    XmlTreeData::Node* m_Data;
    XmlElementTree* m_Tree;
};

class XmlTreeNode
{
public:
    XmlTreeNode() = default;

    XmlTreeNode(XmlTreeData::Node* data, XmlElementTree* tree)
        : m_Data(data)
        , m_Tree(tree)
    {
    }

    explicit operator bool() const { return m_Data != nullptr; }

    bool IsElement() const { return m_Data != nullptr; }

    const char* name() const { return m_Data != nullptr ? m_Data->name : ""; }

    // The tree has no source text.
    ptrdiff_t offset_debug() const { return -1; }

    XmlTreeNode first_child() const { return {m_Data != nullptr ? m_Data->firstChild : nullptr, m_Tree}; }

    XmlTreeNode next_sibling() const { return {m_Data != nullptr ? m_Data->nextSibling : nullptr, m_Tree}; }

    XmlTreeNode child(const char* name) const
    {
        return {m_Data != nullptr ? Named(m_Data->firstChild, name) : nullptr, m_Tree};
    }

    XmlTreeNode next_sibling(const char* name) const
    {
        return {m_Data != nullptr ? Named(m_Data->nextSibling, name) : nullptr, m_Tree};
    }

    XmlTreeAttribute attribute(const char* name) const;

    XmlTreeText text() const { return {m_Data, m_Tree}; }

    // `name` must outlive the tree.
    XmlTreeNode append_child(const char* name);

    // `name` must outlive the tree.
    XmlTreeAttribute append_attribute(const char* name);

    // Whether two names are the same text; the tree's names are often the very pointers compared.
    static bool SameName(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }

private:
    static XmlTreeData::Node* Named(XmlTreeData::Node* node, const char* name)
    {
        while (node != nullptr && !SameName(node->name, name))
        {
            node = node->nextSibling;
        }
        return node;
    }

    XmlTreeData::Node* m_Data = nullptr;
    XmlElementTree* m_Tree = nullptr;
};

class XmlElementTree
{
public:
    XmlElementTree() = default;
    XmlElementTree(const XmlElementTree&) = delete;
    XmlElementTree& operator=(const XmlElementTree&) = delete;

    // The document's single top element, made on first call with `name` (which must outlive the tree).
    XmlTreeNode AppendRoot(const char* name);

    XmlTreeNode Root() { return {m_Root, this}; }

    XmlTreeData::Node* NewNode(const char* name)
    {
        auto* node = static_cast<XmlTreeData::Node*>(Allocate(sizeof(XmlTreeData::Node)));
        *node = XmlTreeData::Node{name, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
        return node;
    }

    XmlTreeData::Attribute* NewAttribute(const char* name);

    // A NUL-terminated copy of `size` characters.
    const char* CopyText(const char* text, size_t size)
    {
        if (size == 0)
        {
            return "";
        }
        char* copy = static_cast<char*>(Allocate(size + 1));
        std::memcpy(copy, text, size);
        copy[size] = '\0';
        return copy;
    }

private:
    static constexpr size_t kAlignment = alignof(void*);

    void* Allocate(size_t size)
    {
        const size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
        if (rounded > m_Left)
        {
            return AllocateInNewBlock(rounded);
        }
        void* at = m_Next;
        m_Next += rounded;
        m_Left -= rounded;
        return at;
    }

    void* AllocateInNewBlock(size_t rounded);

    std::vector<std::unique_ptr<char[]>> m_Blocks;
    char* m_Next = nullptr;
    size_t m_Left = 0;
    XmlTreeData::Node* m_Root = nullptr;
};

inline bool XmlTreeText::set(const char* text, size_t size)
{
    if (m_Data == nullptr)
    {
        return false;
    }
    m_Data->text = m_Tree->CopyText(text, size);
    m_Data->textSize = size;
    return true;
}

inline XmlTreeNode XmlTreeNode::append_child(const char* name)
{
    if (m_Data == nullptr)
    {
        return {};
    }
    XmlTreeData::Node* node = m_Tree->NewNode(name);
    if (m_Data->lastChild != nullptr)
    {
        m_Data->lastChild->nextSibling = node;
    }
    else
    {
        m_Data->firstChild = node;
    }
    m_Data->lastChild = node;
    return {node, m_Tree};
}
} // namespace Managed
