#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

// One immediate-mode vertex: a single stream of floats.
struct ImmediateVertex
{
    Vector3f position;
    Vector3f normal;
    Vector4f color;
    Vector3f texCoords[4];
};

static_assert(sizeof(ImmediateVertex) == 88, "the immediate vertex layout is fixed");

constexpr int32_t kImmediateBatchVertices = 768;
constexpr size_t kImmediateBatchBytes = kImmediateBatchVertices * sizeof(ImmediateVertex);
// Shapes ImmediateShape draws.
constexpr int32_t kImmediateShapeCube = 0;
constexpr int32_t kImmediateShapeSphere = 1;

// The immediate-mode record of a device: the open batch and the vertex being built. Made by the
// device reset; its buffers go back to the device in ReleaseDeviceBuffers.
struct ImmediateModeState
{
    explicit ImmediateModeState(GfxDevice& owner);
    ImmediateModeState(const ImmediateModeState&) = delete;
    ImmediateModeState& operator=(const ImmediateModeState&) = delete;

    // Deletes the vertex and quad index buffers through the device, which must still be whole.
    void ReleaseBuffers();
    void ResetCurrentVertex();

    GfxDevice* device;
    ShaderChannelBindings activeBindings;
    ShaderChannelBindings defaultBindings;
    // The seven float channels of ImmediateVertex in stream 0; TANGENT is absent.
    VertexChannelLayout layout;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* quadIndexBuffer = nullptr;
    // Next slot of the open batch; none when no batch is open.
    ImmediateVertex* writePosition = nullptr;
    ImmediateVertex current;
    // The vertex a strip continues from when a full batch is flushed.
    ImmediateVertex carried;
    int32_t vertexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    bool useDynamicVBO = false;
};

// Layout with only the channels of `mask`; the others get dimension 0.
VertexChannelLayout MaskChannelLayout(const VertexChannelLayout& layout, uint32_t mask);
