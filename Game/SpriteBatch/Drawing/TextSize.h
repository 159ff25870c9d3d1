#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

namespace VorlaEngine
{
class Renderer;
class TextMesh;
} // namespace VorlaEngine

namespace Game
{
// Measures text widths on one text mesh, each character alone and once: the cache never forgets a
// width, so a later change of the mesh's font or size is not reflected. Kerning is not considered.
class TextSize : public Managed::Object
{
public:
    Managed::Dictionary<char16_t, float>* dict;
    VorlaEngine::TextMesh* textMesh;
    VorlaEngine::Renderer* renderer;

    static void Construct(TextSize* self, VorlaEngine::TextMesh* tm);
    static TextSize* New(VorlaEngine::TextMesh* tm);

    // Seeds the cache with the widths of the probe letter and of the space.
    void getSpace();
    float GetTextWidth(Managed::String* s);
    float get_width();
    float get_height();

private:
    float MeasuredWidth(Managed::String* text);
};
} // namespace Game
