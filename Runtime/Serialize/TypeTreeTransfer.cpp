/*
 * Turns nested BeginField and EndField calls into a pre-order type tree, with m_Open as the stack
 * of nodes still being described. The first field entered becomes the root, and later ones are
 * appended under the top of the stack. Meta flags pass down to a child when it begins, while byte
 * sizes and the any-child-aligns mark pass up when it ends. Begin and end calls must be paired,
 * and Align must follow the end of the child it marks.
 */
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cassert>

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectAddress, size_t objectSize)
    : m_Tree(tree)
    , m_Flags(flags)
    , m_ObjectAddress(reinterpret_cast<uintptr_t>(objectAddress))
    , m_ObjectSize(objectSize)
    , m_Open(kMemTypeTree)
{
}

void TypeTreeTransfer::SetScriptRange(const void* address, size_t size)
{
    m_ScriptAddress = reinterpret_cast<uintptr_t>(address);
    m_ScriptSize = size;
    m_HasScriptRange = true;
}

void TypeTreeTransfer::BeginField(const char* name, const char* typeName, const void* fieldAddress, int32_t metaFlags)
{
    TypeNodeCursor node;
    if (m_Open.empty())
    {
        node = m_Tree.Root();
        m_Tree.GetNode(0).metaFlags = static_cast<uint32_t>(metaFlags);
    }
    else
    {
        // Copied before AddChild, because appending a node can move the array that CurrentNode
        // refers into.
        uint32_t parentFlags = CurrentNode().metaFlags;
        node = m_Tree.AddChild(TypeNodeCursor(&m_Tree, m_Open.back().node));
        m_Tree.GetNode(node.GetIndex()).metaFlags =
            (static_cast<uint32_t>(metaFlags) | parentFlags) & ~static_cast<uint32_t>(kAnyChildUsesAlignBytesFlag);
    }
    m_Tree.SetTypeName(node, typeName);
    m_Tree.SetFieldName(node, name);
    TypeTreeNode& record = m_Tree.GetNode(node.GetIndex());
    record.byteSize = 0;
    // An ignored field does not use up a number: three fields with the middle one ignored get 0,
    // -1 and 1. Inherited flags leave its children without an index too.
    if ((record.metaFlags & kIgnoreInMetaFiles) != 0 && (m_Flags & kIgnoreDebugPropertiesForIndex) != 0)
    {
        record.index = -1;
    }
    else
    {
        record.index = m_IndexCounter++;
    }

    // Unsigned address arithmetic: a field outside the object must not produce a wrapped offset.
    uintptr_t address = reinterpret_cast<uintptr_t>(fieldAddress);
    if (m_ObjectAddress != 0 && address != 0)
    {
        // The lower bound is tested before subtracting. For an object of 64 bytes at 0x1000, a
        // field at 0x1010 gets offset 16, and one at 0x1040 is outside.
        if (address >= m_ObjectAddress && address - m_ObjectAddress < m_ObjectSize &&
            address - m_ObjectAddress <= static_cast<uintptr_t>(INT32_MAX))
        {
            m_Tree.SetByteOffset(node, static_cast<int32_t>(address - m_ObjectAddress));
        }
        else if (m_HasScriptRange && address >= m_ScriptAddress && address - m_ScriptAddress < m_ScriptSize &&
                 address - m_ScriptAddress <= static_cast<uintptr_t>(INT32_MAX))
        {
            uint32_t offset = static_cast<uint32_t>(address - m_ScriptAddress) | 0x80000000u;
            m_Tree.SetByteOffset(node, static_cast<int32_t>(offset));
        }
    }
    m_Open.push_back(Open{node.GetIndex(), -1});
}

void TypeTreeTransfer::EndField()
{
    assert(!m_Open.empty());
    if (m_Open.empty())
    {
        return;
    }
    uint32_t child = m_Open.back().node;
    m_Open.pop_back();
    if (m_Open.empty())
    {
        return;
    }
    const TypeTreeNode& childNode = m_Tree.GetNode(child);
    TypeTreeNode& parent = CurrentNode();
    // Once -1, the parent's size stays -1: children of 4 and 8 bytes give 12, and a variable child
    // after them makes it variable for good.
    if (childNode.byteSize != -1 && parent.byteSize != -1)
    {
        parent.byteSize += childNode.byteSize;
    }
    else
    {
        parent.byteSize = -1;
    }
    if ((childNode.metaFlags & kAnyChildUsesAlignBytesFlag) != 0)
    {
        parent.metaFlags |= kAnyChildUsesAlignBytesFlag;
    }
    m_Open.back().lastChild = child;
}

void TypeTreeTransfer::BeginArrayField(const char* name, const char* typeName, const void* sizeAddress,
                                       int32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    CurrentNode().isArray = 1;
    BeginField(CommonName::Size(), BasicSerializeType<int32_t>::TypeName(), sizeAddress, 0);
    SetCurrentByteSize(4);
    EndField();
}

void TypeTreeTransfer::EndArrayField()
{
    if (m_Open.empty())
    {
        return;
    }
    // Replaces the sum of "size" and one element, and must precede EndField so that the enclosing
    // field becomes variable too.
    CurrentNode().byteSize = -1;
    EndField();
}

void TypeTreeTransfer::DeclareVersion(int32_t version)
{
    if (!m_Open.empty())
    {
        CurrentNode().version = static_cast<int16_t>(version);
    }
}

void TypeTreeTransfer::Align()
{
    // Without an ended child there is no node to mark.
    if (m_Open.empty() || m_Open.back().lastChild < 0)
    {
        return;
    }
    m_Tree.GetNode(static_cast<uint32_t>(m_Open.back().lastChild)).metaFlags |= kAlignBytesFlag;
    // Set here because the child has already ended; EndField carries the mark on towards the root.
    CurrentNode().metaFlags |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::TransferBlobSize(const char* name, int32_t metaFlags)
{
    BeginArrayField(name, CommonName::TypelessData(), nullptr, metaFlags);
    BeginField(CommonName::Data(), BasicSerializeType<uint8_t>::TypeName(), nullptr, metaFlags);
    SetCurrentByteSize(1);
    EndField();
    EndArrayField();
    // The blob's array has ended by now, so the flag lands on it and not on its "data" child.
    Align();
}

TypeNodeCursor TypeTreeTransfer::GetCurrent() const
{
    return m_Open.empty() ? TypeNodeCursor() : TypeNodeCursor(&m_Tree, m_Open.back().node);
}

void TypeTreeTransfer::SetCurrentByteSize(int32_t byteSize)
{
    if (!m_Open.empty())
    {
        CurrentNode().byteSize = byteSize;
    }
}
