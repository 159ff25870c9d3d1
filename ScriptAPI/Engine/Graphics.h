#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.Graphics: immediate mesh and procedural drawing after Material.SetPass, the blit family
// that copies textures through materials, render-target switching and random-write targets.
namespace VorlaEngine
{
class ComputeBuffer;
class Material;
class Mesh;
class RenderTexture;
class Texture;
struct Matrix4x4;
struct RenderBuffer;
struct Vector2;

// How the vertices of a draw are joined; the values are the device's primitive codes.
enum class MeshTopology : int32_t
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

struct Graphics
{
    // Every submesh under matrix with the pass Material.SetPass set last; reported and not drawn
    // before any pass was set.
    static void DrawMeshNow(Mesh* mesh, const Matrix4x4& matrix);
    static void DrawProceduralIndirect(MeshTopology topology, ComputeBuffer* bufferWithArgs, int32_t argsOffset);

    // With a source (or with neither) draws through the built-in copy material into dest (null: the
    // screen); with only dest copies the current target into it.
    static void Blit(Texture* source, RenderTexture* dest);
    // Pass -1 draws every pass of mat in order. The material's "_MainTex" holds source only during
    // the blit.
    static void Blit(Texture* source, RenderTexture* dest, Material* mat);
    static void Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass);
    // Into the current render target.
    static void Blit(Texture* source, Material* mat, int32_t pass);
    // Each pass samples with its own offset: one tap per element of offsets.
    static void BlitMultiTap(Texture* source, RenderTexture* dest, Material* mat, Managed::ArrayOf<Vector2>* offsets);

    // A null or destroyed texture makes the back buffer current.
    static void SetRenderTarget(RenderTexture* rt);
    static void SetRenderTargetImpl(RenderTexture* rt, int32_t mipLevel, int32_t face);
    // Colour and depth must both come from render textures or both from the screen.
    static void SetRenderTargetImpl(const RenderBuffer& colorBuffer, const RenderBuffer& depthBuffer, int32_t mipLevel,
                                    int32_t face);

    // A buffer without native buffer raises System.NullReferenceException "GetRef".
    static void SetRandomWriteTarget(int32_t index, ComputeBuffer* uav);
    static void ClearRandomWriteTargets();

    // Internal calls.
    static void Internal_DrawMeshNow2(Mesh* mesh, const Matrix4x4& matrix, int32_t materialIndex);
    static void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh* mesh, Matrix4x4* matrix, int32_t materialIndex);
    static void Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass, bool setRT);
    static void Internal_BlitMultiTap(Texture* source, RenderTexture* dest, Material* mat,
                                      Managed::ArrayOf<Vector2>* offsets);
    static void Internal_SetRTSimple(RenderBuffer* color, RenderBuffer* depth, int32_t mip, int32_t face);
    static void Internal_SetNullRT();
    static void Internal_SetRandomWriteTargetBuffer(int32_t index, ComputeBuffer* uav);
};
} // namespace VorlaEngine
