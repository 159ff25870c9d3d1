#pragma once

// Stored trees that fuzz targets read against, bent by the input: a count byte, then 6 bytes a patch
// (node, field, 32-bit value), so that the trees range over old versions, other types and broken
// sizes.
#include "Runtime/Serialize/TypeTree.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Sets one field of `node`, `field` modulo 6 choosing: byte size, meta flags, version, array flag,
// type name, field name.
inline void PatchFuzzTreeNode(TypeTreeNode& node, uint8_t field, int32_t value)
{
    using Setter = void (*)(TypeTreeNode&, int32_t);
    static constexpr Setter kSetters[] = {
        [](TypeTreeNode& n, int32_t v) { n.byteSize = v; },
        [](TypeTreeNode& n, int32_t v) { n.metaFlags = static_cast<uint32_t>(v); },
        [](TypeTreeNode& n, int32_t v) { n.version = static_cast<int16_t>(v); },
        [](TypeTreeNode& n, int32_t v) { n.isArray = static_cast<uint8_t>(v); },
        [](TypeTreeNode& n, int32_t v) { n.typeName = static_cast<uint32_t>(v); },
        [](TypeTreeNode& n, int32_t v) { n.fieldName = static_cast<uint32_t>(v); },
    };
    kSetters[field % 6](node, value);
}

// Applies the patches that stand in `data` from `at` on to `tree` (the node byte modulo its node
// count) and moves `at` past them; a patch cut off by the input's end is not applied.
inline void ApplyFuzzTreePatches(TypeTree& tree, const uint8_t* data, size_t size, size_t& at)
{
    const size_t patches = at < size ? data[at++] : 0;
    for (size_t i = 0; i < patches && size - at >= 6; ++i, at += 6)
    {
        int32_t value = 0;
        std::memcpy(&value, data + at + 2, 4);
        PatchFuzzTreeNode(tree.GetNode(static_cast<uint32_t>(data[at] % tree.GetNodeCount())), data[at + 1], value);
    }
}
