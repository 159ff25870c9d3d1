#include "Platform/Managed/XmlElementTree.h"

#include <cstddef>

namespace Managed
{
namespace
{
// A level of a few hundred records fills a few dozen blocks; a text larger than a quarter block
// gets one of its own, so a block never wastes more than that quarter.
constexpr size_t kBlockBytes = size_t(64) << 10;
constexpr size_t kAlignment = alignof(void*);
} // namespace

bool XmlTreeAttribute::set_value(const char* value)
{
    if (m_Data == nullptr)
    {
        return false;
    }
    m_Data->value = m_Tree->CopyText(value, std::strlen(value));
    return true;
}

bool XmlTreeText::set(const char* text, size_t size)
{
    if (m_Data == nullptr)
    {
        return false;
    }
    m_Data->text = m_Tree->CopyText(text, size);
    m_Data->textSize = size;
    return true;
}

XmlTreeAttribute XmlTreeNode::attribute(const char* name) const
{
    XmlTreeData::Attribute* attribute = m_Data != nullptr ? m_Data->firstAttribute : nullptr;
    while (attribute != nullptr && !SameName(attribute->name, name))
    {
        attribute = attribute->next;
    }
    return {attribute, m_Tree};
}

XmlTreeNode XmlTreeNode::append_child(const char* name)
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

XmlTreeAttribute XmlTreeNode::append_attribute(const char* name)
{
    if (m_Data == nullptr)
    {
        return {nullptr, m_Tree};
    }
    XmlTreeData::Attribute* attribute = m_Tree->NewAttribute(name);
    if (m_Data->lastAttribute != nullptr)
    {
        m_Data->lastAttribute->next = attribute;
    }
    else
    {
        m_Data->firstAttribute = attribute;
    }
    m_Data->lastAttribute = attribute;
    return {attribute, m_Tree};
}

XmlTreeNode XmlElementTree::AppendRoot(const char* name)
{
    if (m_Root == nullptr)
    {
        m_Root = NewNode(name);
    }
    return {m_Root, this};
}

XmlTreeData::Node* XmlElementTree::NewNode(const char* name)
{
    auto* node = static_cast<XmlTreeData::Node*>(Allocate(sizeof(XmlTreeData::Node)));
    *node = XmlTreeData::Node{name, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    return node;
}

XmlTreeData::Attribute* XmlElementTree::NewAttribute(const char* name)
{
    auto* attribute = static_cast<XmlTreeData::Attribute*>(Allocate(sizeof(XmlTreeData::Attribute)));
    *attribute = XmlTreeData::Attribute{name, "", nullptr};
    return attribute;
}

const char* XmlElementTree::CopyText(const char* text, size_t size)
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

void* XmlElementTree::Allocate(size_t size)
{
    const size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (rounded > kBlockBytes / 4)
    {
        // A block of its own; the block being filled stays the one `m_Next` points into.
        m_Blocks.push_back(std::unique_ptr<char[]>(new char[rounded]));
        return m_Blocks.back().get();
    }
    if (rounded > m_Left)
    {
        m_Blocks.push_back(std::unique_ptr<char[]>(new char[kBlockBytes]));
        m_Next = m_Blocks.back().get();
        m_Left = kBlockBytes;
    }
    void* at = m_Next;
    m_Next += rounded;
    m_Left -= rounded;
    return at;
}
} // namespace Managed
