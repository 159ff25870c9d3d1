#pragma once

// The meta pass: every renderer of a GI system drawn with the "Meta" pass of its materials into an
// off-screen target laid out by the renderers' lightmap coordinates, read back, and optionally
// dilated and downsampled, as the system's albedo or emission. Albedo renders into an sRGB target,
// emission into a linear one. Main thread only.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Material;
struct GIImage;

namespace Prismark
{
class Pass;
}

// One renderer of a system as the meta pass draws it (36 bytes).
struct GIRenderEntry
{
    int32_t instanceID = 0;
    // Scale x, scale y, offset x, offset y of the renderer in the system's atlas.
    Vector4f lightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    // "_MainTex" of a terrain's material while it draws; (1, 1) and (0, 0) for other renderers.
    Vector2f terrainScale{1.0f, 1.0f};
    Vector2f terrainOffset{0.0f, 0.0f};
};

static_assert(sizeof(GIRenderEntry) == 36);

using GIRenderEntries = dynamic_array<GIRenderEntry>;

// Pass flag bits.
enum GIMetaPassFlags : int32_t
{
    kGIMetaAlbedo = 1,
    // Admits materials that are emissive in real time, and baked emissive ones.
    kGIMetaRealtimeEmissive = 2,
    kGIMetaBakedEmissive = 4,
    // The first form of "vorla_MetaVertexControl".
    kGIMetaVertexControlFirst = 8,
};

enum GIMetaPassKind : int32_t
{
    kGIMetaPassAlbedo = 0,
    kGIMetaPassEmission = 1,
};

// Both draw the entries at width x height and deliver RGBA8 texels to `destination`: with
// `postProcess`, dilated and downsampled (the chart map used only when laid out like the image),
// else width x height raw texels. False when nothing was delivered; albedo also needs a real
// graphics device and reports when there is none.
bool RenderGIAlbedo(int32_t width, int32_t height, const GIRenderEntries& entries, uint32_t* destination,
                    int32_t downsampleCount, int32_t dilationPasses, int32_t passFlags, bool postProcess,
                    const GIImage* chartMap);
bool RenderGIEmission(int32_t width, int32_t height, const GIRenderEntries& entries, uint32_t* destination,
                      int32_t downsampleCount, int32_t dilationPasses, int32_t passFlags, bool postProcess,
                      const GIImage* chartMap);

// Draws the entries into a temporary target and reads it back as RGBA8 into `image` (width x
// height texels); false when no target or read-back could be had.
bool RenderGIPass(int32_t kind, int32_t width, int32_t height, const GIRenderEntries& entries, int32_t passFlags,
                  dynamic_array<uint32_t>& image);

// Sets the meta uniforms and draws each entry's material slots with their meta passes.
void RenderGIObjects(int32_t passFlags, const GIRenderEntries& entries, int32_t kind);

// The last pass of type meta of the material's shader (the error shader when it has none); null and
// -1 when there is none.
Prismark::Pass* FindMetaPass(Material& material, int32_t& passIndex);

// Whether the material's GI flags admit it to an emission pass with these flags.
bool IsMaterialAdmittedToEmission(uint32_t lightmapFlags, int32_t passFlags);
