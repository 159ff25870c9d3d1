#include "Runtime/GfxDevice/GfxPatchInfo.h"

GfxPatchInfo::GfxPatchInfo(MemLabelIdentifier label)
    : m_Lists{dynamic_array<GfxPatch>(label), dynamic_array<GfxPatch>(label), dynamic_array<GfxPatch>(label),
              dynamic_array<GfxPatch>(label), dynamic_array<GfxPatch>(label)}
{
}

void GfxPatchInfo::Add(Kind kind, const GfxPatch& patch)
{
    dynamic_array<GfxPatch>& list = m_Lists[kind];
    if (list.size() == list.capacity())
    {
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    }
    list.push_back(patch);
}

void GfxPatchInfo::Clear()
{
    for (dynamic_array<GfxPatch>& list : m_Lists)
    {
        list.resize_uninitialized(0);
    }
}
