#pragma once

#include <cstdint>

// The flag word every transfer carries from its construction on.
enum TransferFlags : uint32_t
{
    kNoTransferFlags = 0,
    // Object references are stored as (m_FileID, m_PathID) of a serialized file, not instance ids.
    kReadWriteFromSerializedFile = 0x1,
    // Type-tree transfer: nodes flagged kIgnoreInMetaFiles take no index.
    kIgnoreDebugPropertiesForIndex = 0x20,
    // Set on every transfer a serialized file makes.
    kSerializedFileTransfer = 0x100,
    // The stream's byte order is the opposite of the machine's.
    kSwapEndianess = 0x200,
    // A type tree generated only to be compared with a file's stored tree.
    kSerializeForComparison = 0x2000,
    // A component leaves out its "m_GameObject" reference (object cloning).
    kSkipComponentGameObject = 0x4000,
    // Set on every object read from a serialized file.
    kLoadedFromSerializedFile = 0x800000,
    // The file is a built-in resources file.
    kBuiltinResourcesFile = 0x1000000,
    // The reference walk of the unused-asset collection: objects may add references to what they
    // keep loaded without storing them.
    kCollectUnusedAssetReferences = 0x2000000,
};

// Per-field flags of type-tree nodes; bits not named here pass through unchanged.
enum TransferMetaFlags : int32_t
{
    kNoTransferMetaFlags = 0,
    // A reference that the referenced-object collector follows.
    kStrongPPtrMask = 0x40,
    // Every script field.
    kScriptFieldMetaFlag = 0x800,
    // No node index under transfer flag kIgnoreDebugPropertiesForIndex.
    kIgnoreInMetaFiles = 0x1000,
    // Align the stream to 4 bytes after the field.
    kAlignBytesFlag = 0x4000,
    // Some descendant aligns.
    kAnyChildUsesAlignBytesFlag = 0x8000,
};
