#pragma once

// The command table itself, visible to the writers and the reader so that a command named by a
// constant is written and looked up with its sizes known where it is used.

#include "Runtime/GfxDevice/Threaded/GfxCommandTypes.h"

#include <initializer_list>

namespace GfxCommandEntries
{
constexpr uint32_t S = kGfxCommandSerialized;
constexpr uint32_t T = kGfxCommandThreadedOnly;
constexpr uint32_t E = kGfxCommandEither;
constexpr uint32_t P = kGfxCommandPublishes;
constexpr uint32_t W = kGfxCommandWaits;
constexpr uint32_t MF = kGfxCommandMarksFailed;

constexpr GfxCommandField F(uint16_t size)
{
    return {size, 4, 0, 0};
}

constexpr GfxCommandField F8(uint16_t size)
{
    return {size, 8, 0, 0};
}

constexpr GfxCommandField F16(uint16_t size)
{
    return {size, 16, 0, 0};
}

// An 8-aligned reservation with bytes the writer leaves alone.
constexpr GfxCommandField H8(uint16_t size, uint8_t holeOffset, uint8_t holeSize)
{
    return {size, 8, holeOffset, holeSize};
}

constexpr GfxCommandField H4(uint16_t size, uint8_t holeOffset, uint8_t holeSize)
{
    return {size, 4, holeOffset, holeSize};
}

constexpr GfxCommandTail NONE{};
constexpr GfxCommandTail CUSTOM{kTailCustom};

constexpr GfxCommandTail Block(uint8_t field, uint8_t offset, uint8_t width, int8_t flagsField = -1,
                               uint8_t flagsOffset = 0)
{
    return {kTailDataBlock, field, offset, width, 1, flagsField, flagsOffset};
}

constexpr GfxCommandTail Text(uint8_t field, uint8_t offset)
{
    return {kTailText, field, offset, 4, 1, -1, 0};
}

constexpr GfxCommandTail Stream(uint8_t field, uint8_t offset, uint8_t width)
{
    return {kTailStreaming, field, offset, width, 1, -1, 0};
}

constexpr GfxCommandInfo Make(uint32_t id, const char* name, uint32_t flags, GfxCommandTail tail,
                              std::initializer_list<GfxCommandField> fields = {})
{
    GfxCommandInfo info{id, name, flags, tail, 0, {}};
    for (const GfxCommandField& field : fields)
    {
        info.fields[info.fieldCount++] = field;
    }
    return info;
}

#define C(id, flags, tail, ...) Make(id, #id, flags, tail, {__VA_ARGS__})

// ShaderChannelBindings also carries the pass flags (40 bytes), so the draw records that hold it
// whole are 4 bytes longer than the 36-byte channel record would make them.
constexpr GfxCommandTail kSkinBlock{kTailDataBlock, 1, 0, 4, 64, -1, 0};

inline constexpr GfxCommandInfo kGfxCommandInfos[] = {
    C(Cmd_InvalidateState, S, NONE),
    C(Cmd_SetDeviceParameter, S, NONE, F(4)),
    C(Cmd_Clear, S | P, NONE, F(4), F(16), F(4), F(4)),
    C(Cmd_SetFrontFaceFlip, S, NONE, F(4)),
    C(Cmd_SetForcedCullMode, S, NONE, F(4)),
    C(Cmd_SetInvertProjectionMatrix, S, NONE, F(4)),
    C(Cmd_CreateBlendState, S | P, NONE, F8(8)),
    C(Cmd_CreateDepthState, S | P, NONE, F8(8)),
    C(Cmd_CreateStencilState, S | P, NONE, F8(8)),
    C(Cmd_CreateRasterState, S | P, NONE, F8(8)),
    C(Cmd_SetBlendState, S, NONE, F8(8), F(4)),
    C(Cmd_SetDepthState, S, NONE, F8(8)),
    C(Cmd_SetStencilState, S, NONE, F8(8), F(4)),
    C(Cmd_SetRasterState, S, NONE, F8(8)),
    C(Cmd_SetSRGBWrite, S, NONE, F(4)),
    C(Cmd_SetWorldMatrix, S, NONE, F(64)),
    C(Cmd_SetViewMatrix, S, NONE, F(64)),
    C(Cmd_SetProjectionMatrix, S, NONE, F(64)),
    C(Cmd_SetLODFade, S, NONE, F(4)),
    C(Cmd_SetLightmapScaleOffset, S, NONE, F(16)),
    C(Cmd_SetOddNegativeScale, S, NONE, H4(4, 1, 3)),
    C(Cmd_SetFFLighting, S, NONE, F(8)),
    C(Cmd_SetMaterial, S, NONE, F(68)),
    C(Cmd_SetColor, S, NONE, F(16)),
    C(Cmd_SetViewport, S, NONE, F(16)),
    C(Cmd_SetScissorRect, S, NONE, F(16)),
    C(Cmd_DisableScissor, S, NONE),
    C(Cmd_CreateTextureCombiners, S | MF, NONE, F8(8), F(8)),
    C(Cmd_DeleteTextureCombiners, S, NONE, F8(8)),
    // Then, for the record's n stages: [16] n x 32 bytes of bindings and scale-offsets, n x 16 colours.
    C(Cmd_SetTextureCombiners, S | P, CUSTOM, F8(8)),
    C(Cmd_SetTexture, S, NONE, H8(32, 12, 4)),
    C(Cmd_SetTextureParams, E | P, NONE, H8(32, 25, 3)),
    // Then n 16-byte entries and m value words.
    C(Cmd_ApplyShaderProperties, S, CUSTOM, F(4), F(4)),
    C(Cmd_CreateGpuProgram, T | P | W, NONE, F8(24)),
    // Then the parameter values of each stage whose size is above 0.
    C(Cmd_SetShadersMainThread, S, CUSTOM, F8(120)),
    C(Cmd_DestroySubProgram, S | MF, NONE, F8(8)),
    C(Cmd_RegisterConstantBuffer, S, NONE, F(4), F(4)),
    C(Cmd_DisableLights, S, NONE, F(4)),
    C(Cmd_SetLight, S, NONE, F(4), F(64)),
    C(Cmd_SetAmbient, S, NONE, F(16)),
    C(Cmd_EnableFog, S, NONE, F(32)),
    C(Cmd_DisableFog, S, NONE),
    C(Cmd_EndAllAsyncVertexWrites, T | P, NONE),
    C(Cmd_EndAsyncVertexWrite, T, NONE, F(4)),
    // Then [8] count x 32-byte job records.
    C(Cmd_BeginAsyncVertexWrites, T | P, CUSTOM, F8(8), F(4)),
    // Bindings 40, channel mask, stride, the declaration at 48, two totals and the topology.
    C(Cmd_BeginDynamicBatching, T, NONE, H8(80, 76, 4)),
    C(Cmd_AddStaticBatchStats, T, NONE, F(12)),
    C(Cmd_DynamicBatchMesh, T | P, NONE, F8(184)),
    // Then [8] n pointers, i32 m and m words.
    C(Cmd_DynamicBatchInstances, T, CUSTOM, F(4)),
    C(Cmd_DynamicBatchGeometry, T | P, NONE, H8(96, 76, 4)),
    C(Cmd_EndDynamicBatching, T | P, NONE, F(4)),
    C(Cmd_AddDynamicBatchStats, T, NONE, F(12)),
    C(Cmd_IncrementSetPassCount, T, NONE),
    C(Cmd_ReleaseSharedMeshData, T, NONE, F8(8)),
    C(Cmd_ReleaseSharedTextureData, T, NONE, F8(8)),
    C(Cmd_CreateGPUSkinPoseBuffer, T | P, NONE, F8(8)),
    C(Cmd_DeleteGPUSkinPoseBuffer, T | P, NONE, F8(8)),
    C(Cmd_UpdateSkinPoseBuffer, T | P, kSkinBlock, F8(8), F(4)),
    C(Cmd_SkinOnGPU, T | P, NONE, H8(56, 53, 3)),
    C(Cmd_CreateRenderColorSurface, S, NONE, F8(8), F8(40)),
    C(Cmd_CreateRenderDepthSurface, S, NONE, F8(8), F8(32)),
    C(Cmd_DestroyRenderSurface, S, NONE, F8(8)),
    C(Cmd_DiscardContents, S, NONE, F8(8)),
    C(Cmd_SetRenderTargets, S | P, NONE, F8(112)),
    C(Cmd_ResolveColorSurface, S, NONE, F8(8), F8(8)),
    C(Cmd_ResolveDepthIntoTexture, S, NONE, F8(8), F(8)),
    C(Cmd_SetSurfaceFlags, S, NONE, F8(8), F(4), F(4)),
    C(Cmd_RegisterNativeTexture, S | P, NONE, H8(24, 17, 7)),
    C(Cmd_UnregisterNativeTexture, S | P, NONE, F8(8)),
    C(Cmd_UploadTexture2D, E | MF, Block(0, 12, 4, 0, 32), F8(48)),
    C(Cmd_UploadTextureSubData2D, E | MF, Block(0, 8, 4), F8(40)),
    C(Cmd_UploadTextureCube, E | MF, Block(0, 8, 4, 0, 28), F8(40)),
    C(Cmd_UploadTexture3D, E | MF, Block(0, 8, 4, 0, 32), F8(40)),
    C(Cmd_DeleteTexture, S, NONE, F8(8)),
    C(Cmd_QueryTextureValues, S | MF | P | W, NONE, H8(40, 28, 4)),
    // The block follows only when its size is not 0.
    C(Cmd_UploadTextureBlock, S | MF, Block(0, 20, 4), H8(32, 28, 4)),
    C(Cmd_BeginFrame, S, NONE),
    C(Cmd_EndFrame, S, NONE),
    // Then, when bit 0 of byte 1 is set, the 36-byte rectangle record.
    C(Cmd_PresentFrameWithRect, S | P, CUSTOM, F(8)),
    C(Cmd_HandleInvalidState, S | P | W, NONE, F8(8)),
    C(Cmd_FinishRendering, S | P | W, NONE),
    C(Cmd_InsertCPUFence, T | P, NONE),
    C(Cmd_ImmediateVertex, S | P, NONE, F(12)),
    C(Cmd_ImmediateNormal, S, NONE, F(12)),
    C(Cmd_ImmediateColor, S, NONE, F(16)),
    C(Cmd_ImmediateTexCoordAll, S, NONE, F(12)),
    C(Cmd_ImmediateTexCoord, S, NONE, F(4), F(12)),
    // Then the 36-byte channel record when the second word is 1.
    C(Cmd_ImmediateBegin, S | P, CUSTOM, F(8)),
    C(Cmd_ImmediateEnd, S | P, NONE),
    C(Cmd_ReadbackImage, S | P | W, NONE, F8(32)),
    C(Cmd_ReadbackTexture, S | P | W, NONE, F8(40)),
    C(Cmd_GrabIntoRenderTexture, S | P, NONE, F8(32)),
    C(Cmd_ReservedSyncOp, S | P | W, NONE, F8(8)),
    C(Cmd_ResetFrameStats, S, NONE),
    C(Cmd_BeginFrameStats, S, NONE),
    C(Cmd_EndFrameStats, S, NONE),
    C(Cmd_SaveStats, S, NONE),
    C(Cmd_RestoreStats, S, NONE),
    C(Cmd_SynchronizeStats, T, NONE),
    C(Cmd_SetGlobalDepthBias, S, NONE, F(4), F(4)),
    C(Cmd_SetWireframe, S, NONE, F(4)),
    C(Cmd_Quit, T | P | W, NONE),
    C(Cmd_CreateIndexBuffer, S | P, NONE, F8(8)),
    C(Cmd_UpdateIndexBuffer, S, Block(0, 16, 8, 0, 24), F8(32)),
    C(Cmd_EndWriteIndices, S, Block(0, 16, 8), F8(24)),
    C(Cmd_DeleteIndexBuffer, S | P, NONE, F8(8)),
    C(Cmd_CreateVertexBuffer, S | P, NONE, F8(8)),
    C(Cmd_UpdateVertexBuffer, S, Block(0, 16, 8, 0, 24), F8(32)),
    C(Cmd_EndWriteVertices, S, Block(0, 16, 8), F8(24)),
    C(Cmd_DeleteVertexBuffer, S | P, NONE, F8(8)),
    C(Cmd_GetVertexDeclaration, T | P, NONE, F8(8), F(32)),
    // Index buffer, n, m, declaration, the 40-byte bindings; then [8] n stream records, m ranges.
    C(Cmd_DrawBuffers, T | P, CUSTOM, F8(64)),
    C(Cmd_DynamicVBOChunk, S | P, CUSTOM),
    C(Cmd_DynamicVBODraw, S | P, CUSTOM),
    // Then the list's patch values.
    C(Cmd_CallDisplayList, S, CUSTOM, F8(8)),
    C(Cmd_DisplayListEnd, S, NONE),
    C(Cmd_ReleaseThreadOwnership, T | P | W, NONE),
    C(Cmd_AcquireThreadOwnership, T | P | W, NONE),
    C(Cmd_IssuePluginEvent, S, NONE, F(4)),
    C(Cmd_SetComputeBufferData, S | MF, Stream(1, 0, 8), F8(8), F8(8)),
    C(Cmd_GetComputeBufferData, S | P | W, NONE, F8(8), F8(8), F8(8)),
    C(Cmd_CopyComputeBufferCount, S, NONE, F8(8), F8(8), F(4)),
    C(Cmd_SetRandomWriteTargetTexture, S, NONE, F(4), F8(8)),
    C(Cmd_SetRandomWriteTargetBuffer, S, NONE, F(4), F8(8)),
    C(Cmd_ClearRandomWriteTargets, S, NONE),
    C(Cmd_CreateComputeProgram, S | MF, Stream(1, 0, 8), F8(8), F8(8)),
    C(Cmd_DestroyComputeProgram, S, NONE, F8(8)),
    // Then n x [8] record pointers.
    C(Cmd_CreateComputeConstantBuffers, S, CUSTOM, F(4)),
    C(Cmd_DestroyComputeConstantBuffers, S, CUSTOM, F(4)),
    C(Cmd_CreateComputeBuffer, S, NONE, F8(8), F8(8), F8(8), F(4)),
    C(Cmd_DestroyComputeBuffer, S, NONE, F8(8)),
    // Then n x ([8] record, three words), [8] the data size and the streamed data.
    C(Cmd_UpdateComputeConstantBuffers, S, CUSTOM, F(4), F(4)),
    C(Cmd_PrepareComputeProgram, S, NONE, F8(8)),
    // Four counted arrays in call order.
    C(Cmd_UpdateComputeResources, S, CUSTOM, F(4)),
    C(Cmd_DispatchComputeProgram, S, NONE, F8(8), F(4), F(4), F(4)),
    C(Cmd_DrawNullGeometry, S, NONE, F(4), F(4), F(4)),
    C(Cmd_DrawNullGeometryIndirect, S, NONE, F(4), F8(8), F(4)),
    C(Cmd_SetStereoTarget, S, NONE, F(4)),
    C(Cmd_SetTextureName, S, Text(0, 8), H8(16, 12, 4)),
    C(Cmd_SetRenderSurfaceName, S, Text(0, 8), H8(16, 12, 4)),
    C(Cmd_SetVertexBufferName, S, Text(0, 8), H8(16, 12, 4)),
    C(Cmd_SetIndexBufferName, S, Text(0, 8), H8(16, 12, 4)),
    C(Cmd_SetGpuProgramName, S, Text(0, 8), H8(16, 12, 4)),
    C(Cmd_SetCameraStereoMode, S | P, NONE, F(4)),
};

#undef C

inline constexpr int kCommandCount = int(sizeof(kGfxCommandInfos) / sizeof(kGfxCommandInfos[0]));

inline constexpr uint32_t kIdRange = kLastGfxCommand - kFirstGfxCommand + 1;

// Every command read or written is looked up, so ids index their entries directly; 0xFF marks
// an id without a command.
struct CommandIndex
{
    uint8_t entries[kIdRange];
};

constexpr CommandIndex MakeCommandIndex()
{
    CommandIndex index{};
    for (uint8_t& entry : index.entries)
    {
        entry = 0xFF;
    }
    for (int i = 0; i < kCommandCount; ++i)
    {
        index.entries[kGfxCommandInfos[i].id - kFirstGfxCommand] = uint8_t(i);
    }
    return index;
}

static_assert(kCommandCount < 0xFF, "command entries are indexed by a byte");
inline constexpr CommandIndex kCommandIndex = MakeCommandIndex();
} // namespace GfxCommandEntries
