#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <map>

class VertexDeclaration;

// Orders channel layouts by their 32 bytes in memory order.
struct VertexChannelLayoutLess
{
    bool operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const;
};

// One declaration per channel layout, made by the derived device's cache on first request and
// kept until Clear.
class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;
    // Derived caches call Clear in their own destructors, while their destroy step still works.
    virtual ~VertexDeclarationCache() = default;

    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);
    void Clear();

    size_t GetCount() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    std::map<VertexChannelLayout, VertexDeclaration*, VertexChannelLayoutLess> m_Declarations;
};
