#include "Platform/Managed/XmlElementTree.h"

#include <cstddef>

namespace Managed
{
namespace
{
// A level of a few hundred records fills a few dozen blocks; a text larger than a quarter block
// gets one of its own, so a block never wastes more than that quarter.
constexpr size_t kBlockBytes = size_t(64) << 10;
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

XmlTreeAttribute XmlTreeNode::attribute(const char* name) const
{
    XmlTreeData::Attribute* attribute = m_Data != nullptr ? m_Data->firstAttribute : nullptr;
    while (attribute != nullptr && !SameName(attribute->name, name))
    {
        attribute = attribute->next;
    }
    return {attribute, m_Tree};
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

XmlTreeData::Attribute* XmlElementTree::NewAttribute(const char* name)
{
    auto* attribute = static_cast<XmlTreeData::Attribute*>(Allocate(sizeof(XmlTreeData::Attribute)));
    *attribute = XmlTreeData::Attribute{name, "", nullptr};
    return attribute;
}

void* XmlElementTree::AllocateInNewBlock(size_t rounded)
{
    if (rounded > kBlockBytes / 4)
    {
        // A block of its own; the block being filled stays the one `m_Next` points into.
        m_Blocks.push_back(std::unique_ptr<char[]>(new char[rounded]));
        return m_Blocks.back().get();
    }
    m_Blocks.push_back(std::unique_ptr<char[]>(new char[kBlockBytes]));
    m_Next = m_Blocks.back().get() + rounded;
    m_Left = kBlockBytes - rounded;
    return m_Blocks.back().get();
}
} // namespace Managed
