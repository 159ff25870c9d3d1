/*
 * Draws full-screen copies through a material, one quad per pass, and keeps a shared copy material
 * for callers that bring none. The material blits follow one order: switch the render target, put
 * the source texture in the material, load the matrices, then set a pass and draw. The order
 * counts, since the properties have to be in place when a pass is set. Surfaces for a target come
 * from the filter chain's look-up, which lets a blit inside a filter share the camera's depth. A
 * copy with a destination but no source leaves this path and reads the current render target.
 */
#include "Runtime/Camera/RenderLoops/ImageFilters.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ImageFilterChain.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

namespace
{
constexpr const char* kBlitCopyShaderName = "Hidden/BlitCopy";
constexpr const char* kInvalidPass = "Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d";

// Hidden, never saved and never unloaded with a level.
constexpr HideFlags kBlitMaterialHideFlags = 61;

// The copy material by instance id: a test or a level unload may destroy it, and then it is made again.
InstanceID g_BlitCopyMaterial = 0;

// Looked up on each use: the ids change when the shader globals are cleaned up and built again.
FastPropertyName MainTexName()
{
    return FastPropertyName("_MainTex");
}

FastPropertyName BlurOffsetsName()
{
    return FastPropertyName("_BlurOffsets");
}

bool CurrentTargetIsMultisampled()
{
    const RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1;
}

// The source in "_MainTex" for the scope of a blit; the property is none afterwards, whatever it held.
class MainTextureScope
{
public:
    MainTextureScope(Material& material, Texture* source)
        : m_Material(material)
        , m_Name(MainTexName())
        , m_Has(material.HasProperty(m_Name))
    {
        if (m_Has)
        {
            m_Material.SetTexture(m_Name, source);
        }
    }

    ~MainTextureScope()
    {
        if (m_Has)
        {
            m_Material.SetTexture(m_Name, nullptr);
        }
    }

    // A copy's destructor would clear the texture while the blit still needs it.
    MainTextureScope(const MainTextureScope&) = delete;
    MainTextureScope& operator=(const MainTextureScope&) = delete;

private:
    Material& m_Material;
    // Declared before m_Has because members are initialised in declaration order and m_Has is
    // computed from this name.
    const FastPropertyName m_Name;
    bool m_Has;
};

// False, reported, for a pass the material does not have.
bool CheckPass(const Material& material, int32_t pass)
{
    const int32_t passCount = material.GetPassCount();
    // With three passes, -1, 0, 1 and 2 are accepted; 3 and -2 are reported.
    if (pass == -1 || (pass >= 0 && pass < passCount))
    {
        return true;
    }
    ErrorStringObject(FormatString(kInvalidPass, pass, material.GetName(), passCount).c_str(),
                      material.GetInstanceID());
    return false;
}

// A multisampled target being left is resolved on the way out.
constexpr uint32_t kFlagResolveActive = 2;

void SetBlitTarget(RenderTexture* destination, bool setRenderTarget, int32_t face)
{
    // Read before the target changes, because it describes the target being left. A multisampled
    // one needs the switch even when the caller did not ask for it, since the resolve flag travels
    // with the switch.
    const bool multisampled = CurrentTargetIsMultisampled();
    if (!setRenderTarget && !multisampled)
    {
        return;
    }
    RenderSurfaceRef color = nullptr;
    RenderSurfaceRef depth = nullptr;
    ImageFilters::GetTargetSurfaces(destination, color, depth);
    // GetTargetSurfaces has already tried to create the destination; if that failed, the surfaces
    // are the back buffer's and the active texture must be none to match.
    RenderTexture* active = destination != nullptr && destination->IsCreated() ? destination : nullptr;
    SetRenderTargets(1, &color, depth, active, 0, face, multisampled ? kFlagResolveActive : 0);
    RenderTexture::ApplySRGBWrite(active);
}

// A render texture whose vertical texel size is negative is stored upside down.
bool SourceIsFlipped(const Texture* source)
{
    return source != nullptr && source->GetTexelSizeY() < 0.0f;
}

Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? dynamic_cast<Camera*>(manager->GetCurrentCamera()) : nullptr;
}

// The unit square under the full-screen projection with an identity world matrix.
void LoadBlitMatrices(GfxDevice& device)
{
    LoadFullScreenOrthoMatrix(0, device, -1.0f, 100.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
}

// A flipped source samples its rows from the top, and its taps' vertical offsets turn with it.
void DrawMultiTapQuad(GfxDevice& device, const ShaderChannelBindings& bindings, int32_t tapCount,
                      const Vector2f* offsets, bool flipped)
{
    // Taps beyond the device's texture units are dropped, while a reported limit of zero still
    // leaves one unit.
    const int32_t units = std::min(tapCount, std::max(GetGraphicsCaps().maxTexUnits, 1));
    static const float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const float ySign = flipped ? -1.0f : 1.0f;
    device.ImmediateBegin(kPrimitiveQuads, &bindings);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    for (const auto& corner : kCorners)
    {
        // Example for the corner (0, 0) and an offset of (0.01, 0.02): an upright source gives
        // (0.01, 0.02), a flipped one (0.01, 0.98). Turning v without turning the offset would
        // move the tap the wrong way.
        const float v = flipped ? 1.0f - corner[1] : corner[1];
        for (int32_t unit = 0; unit < units; ++unit)
        {
            // Coordinates come before the vertex, which is sent with the values current at that
            // moment.
            device.ImmediateTexCoord(unit, corner[0] + offsets[unit].x, v + ySign * offsets[unit].y, 0.0f);
        }
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}

// The copy material is made on first use, so the registration at the end has nothing to do at
// start-up.
void NoSetUp() {}
} // namespace

namespace ImageFilters
{
Material* GetBlitCopyMaterial()
{
    if (auto* material = dynamic_cast<Material*>(InstanceIDToObject(g_BlitCopyMaterial, false)))
    {
        // A material that lost its shader is of no use for drawing, so it is destroyed and made
        // again from the shader's name.
        if (material->HasShaderLoaded())
        {
            return material;
        }
        DeleteObjectNow(material);
        g_BlitCopyMaterial = 0;
    }
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kBlitCopyShaderName) : nullptr;
    // Nothing is remembered on this failure, so the next call looks again and can succeed once the
    // shader is there.
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateWithShader(shader, kBlitMaterialHideFlags);
    g_BlitCopyMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void ReleaseBlitCopyMaterial()
{
    if (Object* material = InstanceIDToObject(g_BlitCopyMaterial, false))
    {
        DeleteObjectNow(material);
    }
    g_BlitCopyMaterial = 0;
}

void Blit(Texture* source, RenderTexture* destination, int32_t face)
{
    if (source == nullptr && destination != nullptr)
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = destination->GetWidth();
        int32_t height = destination->GetHeight();
        if (Camera* camera = CurrentCamera())
        {
            const PixelRect rect = RoundRectToPixels(camera->GetPixelRect());
            x = rect.x;
            y = rect.y;
            // A camera rectangle at x 100 that is 640 wide, copied into a texture 512 wide, reads
            // 512 pixels starting at x 100.
            width = std::min(rect.width, width);
            height = std::min(rect.height, height);
        }
        destination->CopyFromRenderTarget(x, y, width, height);
        return;
    }
    if (Material* material = GetBlitCopyMaterial())
    {
        BlitWithMaterial(source, destination, *material, -1, true, face);
    }
}

void BlitWithMaterial(Texture* source, RenderTexture* destination, Material& material, int32_t pass,
                      bool setRenderTarget, int32_t face)
{
    // Checked before anything changes, so a rejected pass leaves the render target and the
    // material as they were.
    if (!CheckPass(material, pass))
    {
        return;
    }
    SetBlitTarget(destination, setRenderTarget, face);
    GfxDevice& device = GetGfxDevice();
    MainTextureScope mainTexture(material, source);
    DeviceMatrixScope matrices(device);
    LoadBlitMatrices(device);
    // With three passes, -1 gives the range 0 to 3 and pass 1 gives 1 to 2, the end being
    // excluded.
    const int32_t first = pass == -1 ? 0 : pass;
    const int32_t end = pass == -1 ? material.GetPassCount() : pass + 1;
    for (int32_t p = first; p < end; ++p)
    {
        if (const ShaderChannelBindings* bindings = material.SetPass(p, GetGlobalKeywordState()))
        {
            DrawFullScreenQuad(device, *bindings, SourceIsFlipped(source), 1.0f, 1.0f);
        }
    }
}

void BlitMultiTap(Texture* source, RenderTexture* destination, Material& material, int32_t offsetCount,
                  const Vector2f* offsets, int32_t face)
{
    SetBlitTarget(destination, true, face);
    // Without taps nothing is drawn, though the target has already been switched. The test also
    // keeps the modulo below from dividing by zero.
    if (offsetCount <= 0 || offsets == nullptr)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    MainTextureScope mainTexture(material, source);
    DeviceMatrixScope matrices(device);
    LoadBlitMatrices(device);
    const int32_t passCount = material.GetPassCount();
    const bool flipped = SourceIsFlipped(source);
    for (int32_t p = 0; p < passCount; ++p)
    {
        // Five passes with two taps use taps 0, 1, 0, 1, 0.
        const Vector2f& tap = offsets[p % offsetCount];
        // The material gets the offset unturned, with the flip as 1 or 0 in the last component;
        // DrawMultiTapQuad turns the quad's own coordinates.
        material.SetColor(BlurOffsetsName(), ColorRGBAf(tap.x, tap.y, 0.0f, flipped ? 1.0f : 0.0f));
        if (const ShaderChannelBindings* bindings = material.SetPass(p, GetGlobalKeywordState()))
        {
            DrawMultiTapQuad(device, *bindings, offsetCount, offsets, flipped);
        }
    }
}
} // namespace ImageFilters

namespace
{
// The copy material goes at shutdown with the other engine objects' owners.
const RegisterInitCallbacksOnLoad g_BlitCopyMaterialCleanup(&NoSetUp, &ImageFilters::ReleaseBlitCopyMaterial, 1);
} // namespace
