/*
 * Sorts the lights that reach one object into a main light, additive pixel lights, vertex lights
 * and spherical harmonics, then sends the chosen lights to shader values, keywords and
 * fixed-function light slots. BuildForwardLightsBlock fills a block of counts and fades and
 * appends light pointers to a shared list, pixel lights first. The setup functions read that block
 * and those pointers later, so the ActiveLights they point into must still be alive and unmoved.
 * The manager class holds no state and forwards to the free functions. Classification relies on
 * the object's light list being ordered by falling score.
 */
#include "Runtime/Lighting/ForwardLights.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The slot receives this object's address, so it needs static lifetime; the address also serves as
// its identity when it is removed.
const ForwardLightManager g_ForwardLights;

constexpr int32_t kRenderModeImportant = 1;
constexpr int32_t kRenderModeNotImportant = 2;
// Importance differences at or above this span a render-mode boundary: no fade across them.
constexpr float kFadeSpan = 1000.0f;

// The smallest of the device's limit, the fixed-function limit and the list length. The outer max
// turns a negative count into 0, so callers can loop on the result directly.
int32_t DeviceVertexLightLimit(int32_t count)
{
    return std::max(0, std::min({GetGraphicsCaps().maxLights, kMaxFixedFunctionLights, count}));
}

// The fade of the light at `k` between its neighbours' importances, or 1 when it is not strictly
// inside the list or the neighbours lie on either side of a render-mode boundary.
bool BoundaryFade(const ObjectLightEntry* list, int32_t count, int32_t k, float& fade)
{
    // Both neighbours are read below, so the first and last entries are refused, as is the -1 that
    // stands for no boundary. On false, `fade` is left untouched and the caller's own 1 stands.
    if (k < 1 || k >= count - 1)
    {
        return false;
    }
    const float span = list[k - 1].score - list[k + 1].score;
    // Written as a negated less-than so that a NaN span is refused as well.
    if (!(span < kFadeSpan))
    {
        return false;
    }
    // With scores 8, 5 and 4 around `k`, the span is 4 and the fade is 1 / 4.001, about 0.25. It
    // reaches 0 as the light's score sinks to that of the next one, so the two can swap places
    // without a visible jump. The 0.001 keeps three equal scores from dividing by zero; they give
    // 0.
    fade = std::clamp((list[k].score - list[k + 1].score) / (span + 0.001f), 0.0f, 1.0f);
    return true;
}
} // namespace

float GetLightImportanceBias(int32_t renderMode)
{
    return renderMode == kRenderModeImportant ? 1000.0f : renderMode == kRenderModeNotImportant ? -1000.0f : 0.0f;
}

float GetVertexLightAttenuation(float range)
{
    // A range of 10 gives 0.25. The range must not be zero, since it is squared into the divisor.
    return 25.0f / (range * range);
}

float AttenuateApprox(float range, float sqrDistance)
{
    // The result is 1 at the light and falls smoothly without reaching zero: at a distance equal
    // to the range it is 1 / 26, about 0.04, whatever the range.
    return 1.0f / (GetVertexLightAttenuation(range) * sqrDistance + 1.0f);
}

void ForwardLights::AddLightToSH(const AABB& objectBounds, const ActiveLight& light, SphericalHarmonicsL2& sh,
                                 float weight)
{
    Vector3f direction(0.0f, 0.0f, 0.0f);
    ColorRGBAf color = light.finalColor;
    if (light.type == kLightDirectional)
    {
        // The light shines along its z axis, and the harmonics take the direction towards the
        // light, hence the minus sign. Distance and bounds play no part for a directional light.
        direction = -light.localToWorldNoScale.GetAxis(2);
        color = color * weight;
    }
    else
    {
        const Vector3f toLight = light.position - objectBounds.m_Center;
        const float length = Magnitude(toLight);
        // A light at the centre of the bounds has no usable direction, so the vector stays zero
        // rather than being divided by almost nothing.
        if (length > 0.00001f)
        {
            direction = toLight * (1.0f / length);
        }
        const float sqrExtents = SqrMagnitude(objectBounds.m_Extent);
        const float sqrRange = light.range * light.range;
        // The distance counts as at least the length of the extents, so a light inside or close to
        // a large object does not light all of it at near full strength.
        float attenuation = AttenuateApprox(light.range, std::max(length * length, sqrExtents));
        // Bounds larger than the range are only partly reached. With range 10, squared extents 400
        // and squared distance 25, the attenuation is 1 / (0.25 * 400 + 1) = 1 / 101, then scaled
        // by 100 / 400 to about 0.0025.
        if (sqrExtents > sqrRange)
        {
            attenuation *= sqrRange / sqrExtents;
        }
        color = color * (attenuation * weight);
    }
    sh.AddDirectionalLight(direction, color);
}

void BuildForwardLightsBlock(const ForwardLightQuery& query, ForwardLightBlock& block,
                             dynamic_array<const ActiveLight*>& lights)
{
    const ActiveLights* active = query.activeLights;
    const bool lightmapped = (query.flags & kForwardLightLightmapped) != 0;
    const ILightmapSettings& settings = GetLightmapSettings();
    const bool useProbes = query.renderer != nullptr && query.renderer->ShouldUseLightProbes(
                                                            settings.HasLightProbes(), settings.HasSecondProbeData());
    // Decides whether a main light of lightmapping mode 1 is refused below: it is when the
    // renderer uses light probes and the query lacks the mode-1 flag.
    const bool probesForMainLight = useProbes && (query.flags & kForwardLightLightmapsMode1) == 0;
    const AABB bounds = query.worldBounds != nullptr ? *query.worldBounds : AABB();

    // The block is reset before any early return, so a reused block carries nothing over from
    // another object. A fade of 1 means no fade.
    block.mainLight = nullptr;
    block.additiveLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAdditiveLightFade = 1.0f;
    block.secondFade = 1.0f;

    SphericalHarmonicsL2 sh;
    sh.Clear();
    if (active == nullptr || query.lightList == nullptr)
    {
        // With no lights to classify, the ambient probe is the whole result. It is left out, and
        // zeros are written, for vertex-lit queries and for renderers that use light probes.
        if (!useProbes && query.ambientProbe != nullptr && (query.flags & kForwardLightUsesVertexLights) == 0)
        {
            std::memcpy(block.coefficients, query.ambientProbe, sizeof block.coefficients);
        }
        else
        {
            std::memcpy(block.coefficients, sh.sh, sizeof block.coefficients);
        }
        return;
    }

    // Off-screen lights reach only the vertex-lit blocks.
    const ObjectLightEntry* list = query.lightList;
    int32_t count = query.lightListCount;
    // Declared outside the branch because `list` may point into its storage until the end of the
    // function.
    dynamic_array<ObjectLightEntry> onScreen(kMemTempAlloc);
    // The list is copied only when it really holds an off-screen light; otherwise the caller's
    // array is used as it is.
    if ((query.flags & kForwardLightUsesVertexLights) == 0 &&
        std::any_of(list, list + count,
                    [&](const ObjectLightEntry& e) { return active->lights[size_t(e.lightIndex)].offScreen; }))
    {
        for (int32_t j = 0; j < count; ++j)
        {
            if (!active->lights[size_t(list[j].lightIndex)].offScreen)
            {
                onScreen.push_back(list[j]);
            }
        }
        list = onScreen.data();
        count = int32_t(onScreen.size());
    }

    // Vertex-lit blocks skip the classification: the leading lights are taken in list order, with
    // zero harmonics, no main light and no fades.
    if ((query.flags & kForwardLightUsesVertexLights) != 0)
    {
        const int32_t n = DeviceVertexLightLimit(count);
        for (int32_t j = 0; j < n; ++j)
        {
            lights.push_back(&active->lights[size_t(list[j].lightIndex)]);
        }
        block.vertexLightCount = n;
        std::memcpy(block.coefficients, sh.sh, sizeof block.coefficients);
        return;
    }

    // The mask keeps the shift below 32, where it is defined. Without a renderer the object counts
    // as being on layer 0.
    const uint32_t layerBit = query.renderer != nullptr ? 1u << (uint32_t(query.renderer->GetLayer()) & 31u) : 1u;
    // When `hasMainLight` is set, the main light is entry 0 of the active lights; the loop below
    // relies on the same position to recognise it.
    if (active->hasMainLight && !active->lights.empty())
    {
        const ActiveLight& main = active->lights[0];
        // If entry 0 fails on culling mask, cookie or lightmapping mode, the main light stays null
        // here and the loop may still choose a directional light from the object's own list.
        if ((main.cullingMask & layerBit) != 0 && main.cookie == 0 &&
            (!probesForMainLight || main.lightmappingMode != 1))
        {
            block.mainLight = &main;
        }
    }
    // The ambient probe and the interpolated light probe are alternatives: one is copied in here,
    // the other is added at the end when `useProbes` holds. Applying both would count ambient
    // light twice.
    if (!useProbes && query.ambientProbe != nullptr)
    {
        std::memcpy(sh.sh, query.ambientProbe, sizeof sh.sh);
    }

    const int32_t maxPixelLights = query.pixelLightCount;
    const bool noAdditive = (query.flags & kForwardLightNoAdditivePass) != 0;
    // The pixel lights go straight to the output, which they lead; the vertex lights follow them.
    const size_t firstPixelLight = lights.size();
    int32_t pixelCount = 0;
    // One more slot than a block keeps, for the faded pixel light pushed in front.
    const ActiveLight* vertexLights[kMaxForwardVertexLights + 1] = {};
    int32_t vertexCount = 0;
    // List index of the automatic light that used up the pixel budget. It stays -1, which means no
    // fade, when the budget is not filled or an important light filled it.
    int32_t boundary = -1;
    for (int32_t j = 0; j < count; ++j)
    {
        const ActiveLight& light = active->lights[size_t(list[j].lightIndex)];
        const int32_t mode = light.renderMode;
        // On a lightmapped object, lights of lightmapping mode 0 are kept out of both main-light
        // tests below and go on to the per-pixel choice.
        const bool realtimeOnLightmapped = lightmapped && light.lightmappingMode == 0;
        if (block.mainLight != nullptr && active->hasMainLight && list[j].lightIndex == 0 && !realtimeOnLightmapped)
        {
            continue;
        }
        // The first fitting directional light in list order becomes the main light. Later
        // directional lights find the place taken and go on as pixel lights or into the harmonics.
        if (block.mainLight == nullptr && light.type == kLightDirectional && mode != kRenderModeNotImportant &&
            light.cookie == 0 && !realtimeOnLightmapped)
        {
            block.mainLight = &light;
            continue;
        }
        // Important lights ignore the budget but still use it up. With a budget of 2 and one
        // important light followed by three automatic ones, the important light and the first
        // automatic one are per pixel, `boundary` is 1, and the other two drop to the cheaper
        // paths. Without additive passes, no light is per pixel.
        const bool perPixel = mode == kRenderModeImportant      ? !noAdditive
                              : mode == kRenderModeNotImportant ? false
                                                                : pixelCount < maxPixelLights && !noAdditive;
        if (perPixel)
        {
            lights.push_back(&light);
            ++pixelCount;
            if (mode != kRenderModeImportant && pixelCount == maxPixelLights)
            {
                boundary = j;
            }
            continue;
        }
        // Lights outside the pixel budget are dropped for lightmapped objects, which therefore get
        // neither vertex lights nor light harmonics.
        if (lightmapped)
        {
            continue;
        }
        // Vertex lights are passed on by position and range, which a directional light does not
        // have, so it goes into the harmonics, as do local lights once the vertex slots are full.
        if (light.type == kLightDirectional || vertexCount == kMaxForwardVertexLights)
        {
            ForwardLights::AddLightToSH(bounds, light, sh, 1.0f);
        }
        else
        {
            vertexLights[vertexCount++] = &light;
        }
    }

    // Taken before the faded pixel light is put among the vertex lights, so that insertion does
    // not shift it.
    int32_t fadeIndex = pixelCount + vertexCount - 1;
    float pixelFade = 1.0f;
    // The additive pass shows the boundary light at the fade, and the cheaper path takes over the
    // rest. A fade of 0.25 leaves 0.75 for the harmonics or the first vertex slot, so the light
    // changes path gradually.
    if (BoundaryFade(list, count, boundary, pixelFade))
    {
        block.lastAdditiveLightFade = pixelFade;
        if (!lightmapped && pixelCount > 0)
        {
            // The vertex lights have not been appended yet, so the last entry of `lights` is still
            // a pixel light. This step has to stay ahead of the loop that appends them.
            const ActiveLight& faded = *lights.back();
            if (faded.type == kLightDirectional)
            {
                ForwardLights::AddLightToSH(bounds, faded, sh, 1.0f - pixelFade);
            }
            else
            {
                // Inserting at the front of a full set pushes its last light out of the kept
                // slots, so the fade index moves back by one: with 2 pixel and 4 vertex lights it
                // goes from 5 to 4.
                if (vertexCount == kMaxForwardVertexLights)
                {
                    --fadeIndex;
                }
                // Source and target overlap by all but one slot, so the copy must run from the
                // back; a forward copy would repeat the first pointer.
                std::copy_backward(vertexLights, vertexLights + vertexCount, vertexLights + vertexCount + 1);
                vertexLights[0] = &faded;
                vertexCount = std::min(vertexCount + 1, kMaxForwardVertexLights);
            }
        }
    }
    if (vertexCount >= 1)
    {
        float vertexFade = 1.0f;
        block.secondFade = BoundaryFade(list, count, fadeIndex, vertexFade) ? vertexFade : 1.0f;
    }

    for (int32_t k = 0; k < vertexCount; ++k)
    {
        lights.push_back(vertexLights[k]);
    }
    // Counted from where this object's lights start, because `lights` may already hold those of
    // other objects.
    block.additiveLightCount = int32_t(lights.size() - firstPixelLight) - vertexCount;
    block.vertexLightCount = vertexCount;

    // The probe is added to the harmonics rather than copied, which keeps the lights folded in
    // above. If the interpolation fails, those lights are all that remains.
    if (useProbes && query.renderer != nullptr)
    {
        float probe[kLightProbeCoefficientCount];
        // The renderer keeps the cell its last probe lookup reached; that start is its own state.
        if (const_cast<BaseRenderer*>(query.renderer)->GetLightProbeInterpolation(bounds, probe))
        {
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            {
                sh.sh[i] += probe[i];
            }
        }
    }
    std::memcpy(block.coefficients, sh.sh, sizeof block.coefficients);
}

void BuildVertexLitLightList(const ForwardLightQuery& query, dynamic_array<const ActiveLight*>& lights)
{
    if (query.activeLights == nullptr || query.lightList == nullptr)
    {
        return;
    }
    // Takes the list as it stands, off-screen lights included. With a null light array or list,
    // nothing is appended.
    const int32_t n = DeviceVertexLightLimit(query.lightListCount);
    for (int32_t j = 0; j < n; ++j)
    {
        lights.push_back(&query.activeLights->lights[size_t(query.lightList[j].lightIndex)]);
    }
}

void ForwardLightManager::ClassifyForwardLights(const ForwardLightQuery& query, ForwardLightBlock& block,
                                                dynamic_array<const ActiveLight*>& lights) const
{
    BuildForwardLightsBlock(query, block, lights);
}

void ForwardLightManager::ListVertexLights(const ForwardLightQuery& query,
                                           dynamic_array<const ActiveLight*>& lights) const
{
    BuildVertexLitLightList(query, lights);
}

void CalculateLightScissorRect(const Rectf& screenRect, const int32_t viewport[4], bool noViewportOffset,
                               GfxDevice& device, int32_t rect[4])
{
    // For viewport (100, 50, 800, 600), the rectangle (0.25, 0.5, 0.5, 0.25) becomes (200, 300,
    // 400, 150) in pixels, and (300, 350, 400, 150) once the origin is added.
    Rectf pixels(screenRect.x * float(viewport[2]), screenRect.y * float(viewport[3]),
                 screenRect.width * float(viewport[2]), screenRect.height * float(viewport[3]));
    if (!noViewportOffset)
    {
        pixels.x += float(viewport[0]);
        pixels.y += float(viewport[1]);
    }
    const PixelRect rounded = RoundRectToPixels(pixels);
    rect[0] = rounded.x;
    rect[1] = rounded.y;
    rect[2] = rounded.width;
    rect[3] = rounded.height;
    // The flip comes last because it works on the finished whole-pixel rectangle, in place.
    FlipViewportRectY(device, rect);
}

void SetLightScissorRect(const Rectf& screenRect, const int32_t viewport[4], bool noViewportOffset, GfxDevice& device)
{
    int32_t rect[4];
    CalculateLightScissorRect(screenRect, viewport, noViewportOffset, device, rect);
    device.SetScissorRect(rect);
}

void SetOrDisableScissor(bool enable, const int32_t rect[4], GfxDevice& device)
{
    if (enable)
    {
        device.SetScissorRect(rect);
    }
    else
    {
        device.DisableScissor();
    }
}

void SetupVertexLights(int32_t count, const ActiveLight* const* lights)
{
    // The same slot number is used for the array and the device, so a light without a component
    // does not move the later ones.
    const int32_t n = std::max(0, std::min(GetGraphicsCaps().maxLights, count));
    for (int32_t i = 0; i < n; ++i)
    {
        if (lights[i]->light != nullptr)
        {
            lights[i]->light->SetupVertexLight(i, lights[i]->visibilityFade);
        }
    }
    GetGfxDevice().DisableLights(n);
}

// The free function takes its arguments in the opposite order. The leading `::` is needed because
// the member of the same name hides it.
void ForwardLightManager::SetupVertexLights(const ActiveLight* const* lights, int32_t count) const
{
    ::SetupVertexLights(count, lights);
}

bool ForwardLightManager::GetLightScissorRect(const ActiveLight& light, int32_t rect[4]) const
{
    GfxDevice& device = GetGfxDevice();
    int32_t viewport[4];
    // Reads the viewport set on the device at the time of the call, so the camera's viewport has
    // to be set first. The result is true for every light.
    device.GetViewport(viewport);
    CalculateLightScissorRect(light.screenRect, viewport, false, device, rect);
    return true;
}

namespace
{
// The light-kind keywords hold the indices 0 to 4, which lets SetLightKeyword walk them with a
// plain loop.
constexpr int32_t kLightKindKeywordCount = 5;

void SetBuiltinMatrixByName(const char* name, const Matrix4x4f& value)
{
    int index = 0;
    // A name that is not a built-in matrix is ignored.
    if (GetBuiltinMatrixIndex(name, &index))
    {
        GetCurrentBuiltinShaderValues().matrices[index] = value;
    }
}

void SetGlobalKeyword(int32_t keyword, bool enabled)
{
    // Does nothing while there is no global shader state or it has no keyword set.
    if (Prismark::GlobalShaderState* state = Prismark::GetGlobalShaderState(); state != nullptr && state->keywords)
    {
        if (enabled)
        {
            state->keywords->mask.Enable(keyword);
        }
        else
        {
            state->keywords->mask.Disable(keyword);
        }
    }
}

// The w component tells shaders how to read the vector: 0 for a direction towards the light, 1 for
// a world position.
Vector4f LightPosition(const ActiveLight& light)
{
    if (light.type == kLightDirectional)
    {
        const Vector3f towards = -light.localToWorldNoScale.GetAxis(2);
        return Vector4f(towards.x, towards.y, towards.z, 0.0f);
    }
    return Vector4f(light.position.x, light.position.y, light.position.z, 1.0f);
}

void SetLightMatrix(const ActiveLight& light)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    Light::CalculateLightMatrix(light.lightTextureMapping, light.range, light.spotCotangent, light.cookieSize,
                                light.worldToLocal, matrix);
    SetBuiltinMatrixByName("_LightMatrix0", matrix);
}
} // namespace

void SetLightColorAndTexture(const ActiveLight& light, float fade)
{
    const ColorRGBAf color = light.finalColor * fade;
    SetBuiltinVectorByName("_LightColor0", Vector4f(color.r, color.g, color.b, color.a));
    // A light without a texture leaves `_LightTexture0` as the previous light set it; so does an
    // id that does not resolve to a texture.
    if (light.lightTexture == 0)
    {
        return;
    }
    auto* texture = dynamic_cast<Texture*>(DereferenceInstanceID(light.lightTexture));
    Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet();
    if (texture != nullptr && sheet != nullptr)
    {
        static const CachedPropertyName lightTexture("_LightTexture0");
        sheet->SetTexture(lightTexture.Get(), texture);
    }
}

void SetLightKeyword(const ActiveLight& light)
{
    for (int32_t k = 0; k < kLightKindKeywordCount; ++k)
    {
        // Turning the other kinds off matters because the keywords are global and would otherwise
        // remain from the previous light. An index outside the five switches them all off.
        SetGlobalKeyword(k, k == light.keywordIndex);
    }
}

void SetupForwardBaseLights(const ForwardLightBlock& block, const ActiveLight* const* vertexLights)
{
    const int32_t count = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    // Positions are stored by component, one vector for the four x values and so on, so a shader
    // can handle four lights at once. Unused slots keep a black colour and add nothing.
    float x[4] = {0, 0, 0, 0};
    float y[4] = {0, 0, 0, 0};
    float z[4] = {0, 0, 0, 0};
    float attenuation[4] = {1, 1, 1, 1};
    Vector4f colors[4] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        const ActiveLight& light = *vertexLights[i];
        float weight = 1.0f;
        // Slot 0 takes the complement of the additive fade: a fade of 0.25 gives it 0.75. This
        // test comes first, so with a single vertex light it wins over the vertex fade.
        if (i == 0 && block.lastAdditiveLightFade != 1.0f)
        {
            weight = 1.0f - block.lastAdditiveLightFade;
        }
        else if (i == count - 1)
        {
            weight = block.secondFade;
        }
        x[i] = light.position.x;
        y[i] = light.position.y;
        z[i] = light.position.z;
        attenuation[i] = GetVertexLightAttenuation(light.range);
        const ColorRGBAf color = light.finalColor * weight;
        colors[i] = Vector4f(color.r, color.g, color.b, color.a);
    }
    // With no vertex lights the old values stay in place, and the keyword switched off below keeps
    // them out of use.
    if (count > 0)
    {
        SetBuiltinVectorByName("vorla_4LightPosX0", Vector4f(x[0], x[1], x[2], x[3]));
        SetBuiltinVectorByName("vorla_4LightPosY0", Vector4f(y[0], y[1], y[2], y[3]));
        SetBuiltinVectorByName("vorla_4LightPosZ0", Vector4f(z[0], z[1], z[2], z[3]));
        SetBuiltinVectorByName("vorla_4LightAtten0",
                               Vector4f(attenuation[0], attenuation[1], attenuation[2], attenuation[3]));
        static const char* const kColorNames[4] = {"vorla_LightColor0", "vorla_LightColor1", "vorla_LightColor2",
                                                   "vorla_LightColor3"};
        for (int i = 0; i < 4; ++i)
        {
            SetBuiltinVectorByName(kColorNames[i], colors[i]);
        }
    }
    SetGlobalKeyword(kKeywordVertexLightOn, count > 0);

    // Only the colour is cleared: with black, the light's position, matrix and keyword left from
    // earlier no longer matter.
    if (block.mainLight == nullptr)
    {
        SetBuiltinVectorByName("_LightColor0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    const ActiveLight& main = *block.mainLight;
    const Vector3f towards = -main.localToWorldNoScale.GetAxis(2);
    SetBuiltinVectorByName("_WorldSpaceLightPos0", Vector4f(towards.x, towards.y, towards.z, 0.0f));
    SetLightMatrix(main);
    SetLightKeyword(main);
    // The main light has no budget boundary to cross, so it is set at full strength.
    SetLightColorAndTexture(main, 1.0f);
}

// The additive pass reuses the base pass's value names, so each call replaces the light set before
// it and must come before that light's draw.
void SetupForwardAddLight(const ActiveLight& light, float fade)
{
    SetBuiltinVectorByName("_WorldSpaceLightPos0", LightPosition(light));
    SetLightMatrix(light);
    SetLightKeyword(light);
    SetLightColorAndTexture(light, fade);
}

// Without the leading `::` this would call itself without end, since the member has the same name
// and parameters; the same holds for the additive version below.
void ForwardLightManager::SetupForwardBaseLights(const ForwardLightBlock& block,
                                                 const ActiveLight* const* vertexLights) const
{
    ::SetupForwardBaseLights(block, vertexLights);
}

void ForwardLightManager::SetupForwardAddLight(const ActiveLight& light, float fade) const
{
    ::SetupForwardAddLight(light, fade);
}

// The caller's array must hold `kForwardSHCoefficientCount` floats; that many are written on both
// paths.
void ForwardLightManager::GetAmbientProbe(float* coefficients) const
{
    if (const RenderSettings* settings = GetRenderSettings())
    {
        std::memcpy(coefficients, settings->GetFinalAmbientProbe().sh, sizeof(float) * kForwardSHCoefficientCount);
        return;
    }
    std::fill(coefficients, coefficients + kForwardSHCoefficientCount, 0.0f);
}

void ForwardLightManager::SetupAmbient() const
{
    if (const RenderSettings* settings = GetRenderSettings())
    {
        settings->SetupAmbient();
    }
}

void InstallForwardLights()
{
    SetForwardLightManager(&g_ForwardLights);
}

void RemoveForwardLights()
{
    // Compares addresses, so a different manager put in the slot since then is left there.
    if (&GetForwardLightManager() == &g_ForwardLights)
    {
        SetForwardLightManager(nullptr);
    }
}
