#pragma once

// The native rect transforms of a scene made once per run, put back before every input: their
// stored values (rotation, position, scale, anchors, anchored position, size, pivot) written once
// and read back, then their matrix caches dropped and their rects worked out again from their
// parents', without a change message, so no component hears of it and the managed state written
// back after it stays as it was kept. The hierarchy is not read back: inputs move values, not
// parents.
#include "FuzzRecordStream.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Transform/RectTransform.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cstdint>
#include <vector>

class KeptRectTransforms
{
public:
    // `rects` lists every parent before its children.
    void Take(const std::vector<VorlaEngine::RectTransform*>& rects)
    {
        m_Kept.clear();
        for (VorlaEngine::RectTransform* rect : rects)
        {
            auto* native = static_cast<UI::RectTransform*>(rect->m_CachedPtr);
            m_Kept.push_back({native, WrittenFuzzRecord(*native, kSkipComponentGameObject)});
        }
    }

    // The kept bytes are read in place, as one block: a poisoned stream made for each record took
    // most of the restore.
    void Restore()
    {
        for (Kept& kept : m_Kept)
        {
            uint8_t* block = kept.bytes.data();
            const auto length = static_cast<int32_t>(kept.bytes.size());
            MemoryCacherReadBlocks cacher(&block, length, kept.bytes.size());
            BinaryReadTransfer transfer(kSkipComponentGameObject, kMemTempAlloc);
            transfer.GetCachedReader().InitRead(cacher, 0, length);
            kept.native->Transfer_BinaryRead(transfer);
            transfer.GetCachedReader().End();
            kept.native->InvalidateMatrixCache();
            kept.native->UpdateRect();
        }
    }

private:
    struct Kept
    {
        UI::RectTransform* native;
        std::vector<uint8_t> bytes;
    };

    std::vector<Kept> m_Kept;
};
