#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/TextGenerator.h"

#include <cstdint>

// Capacity of the toolkit's vertex lists, which the list type leaves to its own growth.
namespace VorlaEngine::UI::Detail
{
int32_t VertexCapacity(const Managed::List<UIVertex>* list);
// Raises the list's item array to at least `capacity` vertices, keeping the vertices it holds; a
// list that already has room is left as it is.
void EnsureVertexCapacity(Managed::List<UIVertex>* list, int32_t capacity);
// Appends `count` vertices in one step, growing the item array at least twofold when short; false
// (nothing appended) when the list cannot grow that far.
bool AppendVertices(Managed::List<UIVertex>* list, const UIVertex* vertices, int32_t count);
// Appends `count` vertices for the caller to write, as AppendVertices does, and answers where they
// start; null (nothing appended) when the list cannot grow that far.
UIVertex* AppendVertexSpace(Managed::List<UIVertex>* list, int32_t count);
} // namespace VorlaEngine::UI::Detail
