/*
 * Finds declarations by the bytes of their channel layout, has the derived class make one on a
 * miss, and destroys them all in Clear.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cstring>

bool VertexChannelLayoutLess::operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const
{
    return std::memcmp(&a, &b, sizeof(VertexChannelLayout)) < 0;
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    const auto found = m_Declarations.find(layout);
    if (found != m_Declarations.end())
    {
        return found->second;
    }
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    // Stored even when null, so a failed creation is not tried again before Clear.
    m_Declarations.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    for (auto& entry : m_Declarations)
    {
        DestroyVertexDeclaration(entry.second);
    }
    m_Declarations.clear();
}
