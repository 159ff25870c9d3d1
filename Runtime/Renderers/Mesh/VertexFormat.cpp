/*
 * Shares vertex formats between meshes with byte-identical channel descriptions and makes the
 * device declarations that say which stream feeds each channel. A manager made by start-up
 * callbacks owns the formats, and each format caches its declarations. GetVertexDeclaration fills
 * channels a mesh lacks from a second format, a lower TEXCOORD or a default stream, while
 * AddDefaultVertexStreams appends the matching default buffers. These two must agree on numbering:
 * both walk the channels upwards and give a default group its stream at the first channel that
 * needs it, so a change to one needs the same change in the other.
 */
#include "Runtime/Renderers/Mesh/VertexFormat.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
VertexFormatManager* g_VertexFormatManager = nullptr;
// Counts the managers made, so that a static format does not keep a format of a manager gone.
uint32_t g_VertexFormatManagerGeneration = 0;

constexpr uint32_t kTexCoordChannels = 0x78; // TEXCOORD to TEXCOORD3
// Every channel but the position: a mesh without positions draws nothing sensible.
uint32_t g_DefaultStreamChannels = 0xFE;

void CreateVertexFormatManager()
{
    void* memory =
        MemAllocLabelled(sizeof(VertexFormatManager), kMemGfxDevice, alignof(VertexFormatManager), "", __LINE__);
    g_VertexFormatManager = new (memory) VertexFormatManager();
    // The first manager gets 1, so the 0 a StaticVertexFormat starts with does not match it.
    ++g_VertexFormatManagerGeneration;
}

void DestroyVertexFormatManager()
{
    if (g_VertexFormatManager != nullptr)
    {
        // Placement new built the object, so the destructor is called by hand before the memory is
        // freed under the label it was allocated with.
        g_VertexFormatManager->~VertexFormatManager();
        MemFreeLabelled(g_VertexFormatManager, kMemGfxDevice);
        g_VertexFormatManager = nullptr;
    }
}

const RegisterInitCallbacksOnLoad g_VertexFormatCallbacks(&CreateVertexFormatManager, &DestroyVertexFormatManager, 0);

int HighestStream(const ChannelInfo* channels)
{
    // Stays -1 when no channel is present, so that adding 1 gives the next free stream, 0.
    int highest = -1;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (channels[c].dimension != 0)
        {
            highest = std::max(highest, int(channels[c].stream));
        }
    }
    return highest;
}
} // namespace

VertexFormat::VertexFormat(uint32_t id, const ChannelInfo* channels, bool renderThread)
    : m_ID(id)
    , m_RenderThread(renderThread)
{
    std::memcpy(m_Channels, channels, sizeof(m_Channels));
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (m_Channels[c].dimension != 0)
        {
            m_AvailableChannels |= 1u << c;
        }
    }
}

// Streams are numbered in this order: those of this format, those of `second`, then one for each
// default group in use.
VertexDeclaration* VertexFormat::GetVertexDeclaration(uint32_t mask, const VertexFormat* second)
{
    const uint32_t secondChannels = second != nullptr ? second->m_AvailableChannels : 0;
    // Bits nothing can feed are dropped before the key is made, so masks that differ only there
    // share one entry. TEXCOORD bits stay, as a lower TEXCOORD may feed them.
    mask &= m_AvailableChannels | secondChannels | g_DefaultStreamChannels | kTexCoordChannels;
    // Format ids start at 1, so 0 stands for no second format. A second format with id 3 and mask
    // 0x09 give the key 0x0000000300000009.
    const uint64_t key = (uint64_t(second != nullptr ? second->m_ID : 0) << 32) | mask;
    const uint32_t generation = GetGfxDeviceGeneration();
    // Clearing has to come before the search, whose iterator is used again for the insert.
    if (generation != m_DeviceGeneration)
    {
        m_Declarations.clear();
        m_DeviceGeneration = generation;
    }
    auto found = std::lower_bound(m_Declarations.begin(), m_Declarations.end(), key,
                                  [](const std::pair<uint64_t, VertexDeclaration*>& entry, uint64_t value)
                                  { return entry.first < value; });
    if (found != m_Declarations.end() && found->first == key)
    {
        return found->second;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        // Nothing is cached here, so a later call with a device tries again.
        return nullptr;
    }
    // The device layer's own formats are drawn by the render thread: its real device makes them.
    if (m_RenderThread)
    {
        device = &GetRealGfxDevice();
    }
    ChannelInfo present[kShaderChannelCount];
    std::memcpy(present, m_Channels, sizeof(present));
    int nextStream = HighestStream(m_Channels) + 1;
    if (second != nullptr)
    {
        const int shift = nextStream;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            // Where both formats have a channel, the second one's description wins. If this format
            // uses streams 0 and 1, the second one's stream 0 becomes 2.
            if (second->m_Channels[c].dimension != 0)
            {
                present[c] = second->m_Channels[c];
                present[c].stream = uint8_t(present[c].stream + shift);
            }
        }
        nextStream = shift + HighestStream(second->m_Channels) + 1;
    }
    VertexChannelLayout layout = {};
    // -1 marks a group that has no stream yet; channels of one group share the stream given at
    // first use.
    int groupStream[2] = {-1, -1};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0)
        {
            continue;
        }
        if (present[c].dimension != 0)
        {
            layout.channels[c] = present[c];
            continue;
        }
        if (c > kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3)
        {
            // Searches `present` and not `layout`, so a lower TEXCOORD serves even when the mask
            // does not ask for it. TEXCOORD2 with only TEXCOORD0 present reads the bytes of
            // TEXCOORD0.
            int lower = c - 1;
            while (lower >= kShaderChannelTexCoord0 && present[lower].dimension == 0)
            {
                --lower;
            }
            if (lower >= kShaderChannelTexCoord0)
            {
                layout.channels[c] = present[lower];
                continue;
            }
        }
        if ((g_DefaultStreamChannels & (1u << c)) != 0)
        {
            const int group = GetDefaultStreamGroup(c);
            if (groupStream[group] < 0)
            {
                groupStream[group] = nextStream++;
            }
            ChannelInfo& info = layout.channels[c];
            info.stream = uint8_t(groupStream[group]);
            // In group 1 the tangent is at byte 0 and the normal at 4; in group 0 the colour is at
            // 4 and the others are at 0.
            info.offset = c == kShaderChannelNormal || c == kShaderChannelColor ? 4 : 0;
            info.format = 2;
            info.dimension = 4;
        }
    }
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    // `found` still marks the place that keeps the vector sorted, as this method has not changed
    // the vector since the search.
    m_Declarations.insert(found, {key, declaration});
    return declaration;
}

bool VertexFormatManager::LayoutLess::operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const
{
    // The order serves the map only. All bytes count, so layouts that differ in a single offset
    // are two formats.
    return std::memcmp(&a, &b, sizeof(VertexChannelLayout)) < 0;
}

VertexFormat* VertexFormatManager::GetVertexFormat(const ChannelInfo* channels, bool renderThread)
{
    VertexChannelLayout key;
    std::memcpy(key.channels, channels, sizeof(key.channels));
    auto found = m_Formats.find(key);
    if (found != m_Formats.end())
    {
        // renderThread is not part of the key: a layout already known keeps the flag of its first
        // request.
        return found->second.get();
    }
    auto format = std::make_unique<VertexFormat>(m_NextID++, channels, renderThread);
    // Taken before the move empties `format`. The pointer stays good as the map grows, because the
    // map holds the object through a unique_ptr.
    VertexFormat* shared = format.get();
    m_Formats.emplace(key, std::move(format));
    return shared;
}

VertexFormat* VertexFormatManager::GetVertexFormatForChannelMask(uint32_t mask)
{
    ChannelInfo channels[kShaderChannelCount] = {};
    BuildChannelLayoutForMask(mask & 0xFF, nullptr, channels);
    return GetVertexFormat(channels);
}

void VertexFormatManager::ClearDeclarationCaches()
{
    for (auto& entry : m_Formats)
    {
        entry.second->ClearDeclarations();
    }
}

VertexFormatManager* GetVertexFormatManager()
{
    return g_VertexFormatManager;
}

VertexFormat* StaticVertexFormat::Get()
{
    if (g_VertexFormatManager == nullptr)
    {
        return nullptr;
    }
    if (m_Format == nullptr || m_Generation != g_VertexFormatManagerGeneration)
    {
        m_Format = g_VertexFormatManager->GetVertexFormatForChannelMask(m_ChannelMask);
        m_Generation = g_VertexFormatManagerGeneration;
    }
    return m_Format;
}

uint32_t GetDefaultStreamChannels()
{
    return g_DefaultStreamChannels;
}

void SetDefaultStreamChannels(uint32_t mask)
{
    g_DefaultStreamChannels = mask;
}

bool AddDefaultVertexStreams(MeshDrawBuffers& buffers, int32_t vertexCount, uint32_t wanted, uint32_t available)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Wanted 0x0B with 0x09 available and defaults of 0xFE leaves 0x02, the normal.
    const uint32_t missing = wanted & ~available & g_DefaultStreamChannels;
    if (missing == 0 || device == nullptr)
    {
        return true;
    }
    bool added[2] = {false, false};
    bool fits = true;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((missing & (1u << c)) == 0)
        {
            continue;
        }
        // The declaration feeds such a TEXCOORD from the nearest lower one present; adding a default
        // stream for it would shift the streams the declaration numbers after it.
        if (c > kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3 &&
            (available & kTexCoordChannels & ((1u << c) - 1)) != 0)
        {
            // For TEXCOORD2, bit 5, the test looks at 0x78 & 0x1F = 0x18, which are TEXCOORD and
            // TEXCOORD1.
            continue;
        }
        const int group = GetDefaultStreamGroup(c);
        if (added[group])
        {
            continue;
        }
        // Set even when the record turns out to be full, so further channels of the group are
        // passed over.
        added[group] = true;
        if (buffers.streamCount >= 4)
        {
            fits = false;
            continue;
        }
        buffers.streams[buffers.streamCount++] = device->GetDefaultVertexStream(group, vertexCount);
    }
    return fits;
}
