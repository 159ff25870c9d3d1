/*
 * Reverses one object's stored bytes in place by walking its type tree recursively. A single
 * position moves through the buffer as arrays, nested nodes and leaf values are met, and a value
 * or count that does not fit in the bytes left stops the walk. The swap succeeds only when the
 * walk ends exactly at the buffer's end. A failed walk leaves the values before the failure
 * already reversed, so the buffer is then in mixed order.
 */
#include "Runtime/Serialize/SerializedFileByteSwap.h"

#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cstring>

namespace
{
class ByteSwapWalk
{
public:
    explicit ByteSwapWalk(std::vector<uint8_t>& bytes)
        : m_Bytes(bytes)
    {
    }

    bool Walk(TypeNodeCursor node)
    {
        const TypeTreeNode& n = node.GetNode();
        bool ok = true;
        if (n.isArray != 0)
        {
            ok = WalkArray(node);
        }
        else if (!node.FirstChild().IsEnd())
        {
            for (TypeNodeCursor child = node.FirstChild(); child && ok; child = child.NextSibling())
            {
                ok = Walk(child);
            }
        }
        else
        {
            ok = SwapValue(n.byteSize);
        }
        if (ok && (n.metaFlags & kAlignBytesFlag) != 0)
        {
            // Padding missing at the end of the data is accepted: in a 5-byte buffer, position 5
            // rounds up to 8 and is clamped back to 5.
            m_Position = std::min<uint64_t>((m_Position + 3) & ~uint64_t(3), m_Bytes.size());
        }
        return ok;
    }

    uint64_t Position() const { return m_Position; }

private:
    bool WalkArray(TypeNodeCursor node)
    {
        TypeNodeCursor sizeNode = node.FirstChild();
        TypeNodeCursor dataNode = sizeNode ? sizeNode.NextSibling() : TypeNodeCursor();
        if (!dataNode || sizeNode.GetNode().byteSize != 4 || m_Bytes.size() - m_Position < 4)
        {
            return false;
        }
        // The count is copied out before SwapValue reverses its bytes, because afterwards it would
        // no longer read as a number in machine order.
        uint32_t count = 0;
        std::memcpy(&count, m_Bytes.data() + m_Position, 4);
        // Every element takes at least a byte, so a larger count cannot describe these bytes.
        if (!SwapValue(4) || count > m_Bytes.size() - m_Position)
        {
            return false;
        }
        const TypeTreeNode& element = dataNode.GetNode();
        // Single bytes without alignment (strings, blobs) are stepped over in one go.
        if (dataNode.FirstChild().IsEnd() && element.byteSize == 1 && (element.metaFlags & kAlignBytesFlag) == 0)
        {
            m_Position += count;
            return true;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!Walk(dataNode))
            {
                return false;
            }
        }
        return true;
    }

    bool SwapValue(int32_t size)
    {
        if (size < 0 || static_cast<uint64_t>(size) > m_Bytes.size() - m_Position)
        {
            return false;
        }
        uint8_t* value = m_Bytes.data() + m_Position;
        if (size == 2 || size == 4 || size == 8)
        {
            std::reverse(value, value + size);
        }
        else if (size != 1 && size != 0)
        {
            return false; // no primitive of another width
        }
        m_Position += static_cast<uint64_t>(size);
        return true;
    }

    std::vector<uint8_t>& m_Bytes;
    // Stays at or below m_Bytes.size(); the bounds checks subtract it from the size and would wrap
    // otherwise.
    uint64_t m_Position = 0;
};
} // namespace

bool SwapSerializedObjectBytes(const TypeTree& tree, std::vector<uint8_t>& bytes)
{
    if (tree.GetNodeCount() == 0)
    {
        return false;
    }
    ByteSwapWalk walk(bytes);
    return walk.Walk(tree.Root()) && walk.Position() == bytes.size();
}
