#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class VertexDeclaration;
struct MeshDrawBuffers;

// One distinct set of eight channel descriptions, shared by every mesh laid out alike, with the
// device declarations made for it. A declaration is cached per (second format, channel mask).
class VertexFormat
{
public:
    VertexFormat(uint32_t id, const ChannelInfo* channels, bool renderThread);
    VertexFormat(const VertexFormat&) = delete;
    VertexFormat& operator=(const VertexFormat&) = delete;

    uint32_t GetID() const { return m_ID; }

    // Channels with a non-zero dimension.
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }

    // Made by the device layer for its own use: its declarations are made by the render thread's
    // real device, not by the recording proxy that may be current.
    bool IsRenderThreadFormat() const { return m_RenderThread; }

    // The declaration for the channels of `mask` this format, `second` or the device's default
    // streams can feed; a missing TEXCOORD reads the nearest lower one present. Null without a device.
    // The cached declarations are dropped once any device has been destroyed since they were made:
    // the device that made them may be gone.
    VertexDeclaration* GetVertexDeclaration(uint32_t mask, const VertexFormat* second);

    size_t GetCachedDeclarationCount() const { return m_Declarations.size(); }

    void ClearDeclarations() { m_Declarations.clear(); }

private:
    uint32_t m_ID;
    uint32_t m_AvailableChannels = 0;
    ChannelInfo m_Channels[kShaderChannelCount];
    // Sorted by key: second format's id in the high 32 bits, channel mask in the low ones.
    std::vector<std::pair<uint64_t, VertexDeclaration*>> m_Declarations;
    // The device generation the cached declarations belong to.
    uint32_t m_DeviceGeneration = 0;
    bool m_RenderThread;
};

// Owns every VertexFormat, one per distinct set of channel descriptions (compared as bytes),
// numbered from 1 in order of creation. Made and destroyed by a start-up callback pair.
class VertexFormatManager
{
public:
    VertexFormatManager() = default;
    ~VertexFormatManager() = default;
    VertexFormatManager(const VertexFormatManager&) = delete;
    VertexFormatManager& operator=(const VertexFormatManager&) = delete;

    VertexFormat* GetVertexFormat(const ChannelInfo* channels, bool renderThread = false);
    // The format of the default stream-0 layout of the channels of `mask`.
    VertexFormat* GetVertexFormatForChannelMask(uint32_t mask);

    size_t GetFormatCount() const { return m_Formats.size(); }

    // Drops every cached declaration (lookups also drop them after a device is destroyed).
    void ClearDeclarationCaches();

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const;
    };

    std::map<VertexChannelLayout, std::unique_ptr<VertexFormat>, LayoutLess> m_Formats;
    uint32_t m_NextID = 1;
};

// The global manager; null outside the start-up callbacks.
VertexFormatManager* GetVertexFormatManager();

// A fixed vertex layout declared once by code that builds its own vertices (the skybox cube, the
// GUI, the flares): the default stream-0 layout of a channel mask. The shared format is taken from
// the manager on first use and kept until the manager that made it goes.
class StaticVertexFormat
{
public:
    explicit constexpr StaticVertexFormat(uint32_t channelMask)
        : m_ChannelMask(channelMask)
    {
    }

    uint32_t GetChannelMask() const { return m_ChannelMask; }

    // Null without a manager.
    VertexFormat* Get();

private:
    uint32_t m_ChannelMask;
    VertexFormat* m_Format = nullptr;
    // The manager generation m_Format belongs to; a new manager (after a restart) starts afresh.
    uint32_t m_Generation = 0;
};

// Channels the device can supply from its default streams when a mesh lacks them.
uint32_t GetDefaultStreamChannels();
void SetDefaultStreamChannels(uint32_t mask);

// The default-stream group of a channel: 1 for NORMAL and TANGENT, 0 for the others.
inline int GetDefaultStreamGroup(int channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}

// Appends, once per group, the device's default buffer for every channel of `wanted` that
// `available` lacks and the device can supply; a TEXCOORD that a lower one present feeds needs
// none. A group that finds the record full is not added; false then.
bool AddDefaultVertexStreams(MeshDrawBuffers& buffers, int32_t vertexCount, uint32_t wanted, uint32_t available);
