#pragma once

// The pixels of realtime reflection probes: capturing the scene from a probe into a render job's
// face texture, convolving that cube's mip chain so rough surfaces sample blurrier levels, and
// copying or mixing whole cubes into a probe's own map. The manager reaches them through the
// capture interface below; the interface's default only counts and records its calls, so the
// manager's scheduling can be followed without a GPU. Main thread only.

#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <cstdint>
#include <vector>

class Camera;
class GfxDevice;
class Material;
class ReflectionProbe;
class RenderTexture;
class Texture;
struct ProbeRenderJob;
struct ShaderChannelBindings;

class IReflectionProbeCapture
{
public:
    struct Call
    {
        enum Kind : int32_t
        {
            kRenderFaces = 0,
            kConvolve = 1,
            kBlend = 2,
        };

        Kind kind;
        const ReflectionProbe* probe; // none for convolve and blend calls
        int32_t faceMask;             // render calls; 63 for convolution
        int32_t firstLevel;           // convolve calls
        int32_t lastLevel;            // convolve calls; -1 for all levels
        bool finish;                  // convolve calls
        float blend;                  // blend calls
    };

    virtual ~IReflectionProbeCapture() = default;

    // Renders the faces in `faceMask` (bit f for face f) from the probe into the job's face texture.
    virtual void RenderFaces(ReflectionProbe& probe, Camera& camera, ProbeRenderJob& job, int32_t faceMask,
                             bool useOcclusionCulling);
    // Convolves mip levels first..last (-1: through the last) of all six faces of the job's cube.
    virtual void Convolve(ProbeRenderJob& job, int32_t firstLevel, int32_t lastLevel, bool finish);
    // Writes the blend of two cubes into `destination`.
    virtual void BlendCubes(Texture& source0, Texture& source1, float blend, Texture& destination);

    int32_t CountCalls(Call::Kind kind) const;

    const std::vector<Call>& GetCalls() const { return m_Calls; }

    void ClearCalls() { m_Calls.clear(); }

private:
    std::vector<Call> m_Calls;
};

// The capture that draws, through the functions below. Keeps no call record.
class ReflectionProbeCapture final : public IReflectionProbeCapture
{
public:
    void RenderFaces(ReflectionProbe& probe, Camera& camera, ProbeRenderJob& job, int32_t faceMask,
                     bool useOcclusionCulling) override;
    void Convolve(ProbeRenderJob& job, int32_t firstLevel, int32_t lastLevel, bool finish) override;
    void BlendCubes(Texture& source0, Texture& source1, float blend, Texture& destination) override;
};

// The installed capture: the drawing one from the lighting module's start-up, the counting default
// before it and after SetReflectionProbeCapture(nullptr).
IReflectionProbeCapture& GetReflectionProbeCapture();
// Null restores the counting default. Not owned.
void SetReflectionProbeCapture(IReflectionProbeCapture* capture);
// The process's drawing capture.
ReflectionProbeCapture& GetDrawingReflectionProbeCapture();

// Probe captures under way; the skybox gives its sun no colour while this is above zero.
int32_t GetProbeCaptureCount();

// Raises the capture count for its lifetime, whichever way the scope is left.
class ProbeCaptureScope
{
public:
    ProbeCaptureScope();
    ~ProbeCaptureScope();
    ProbeCaptureScope(const ProbeCaptureScope&) = delete;
    ProbeCaptureScope& operator=(const ProbeCaptureScope&) = delete;
};

// What the face draws of one convolution or blend share: the selected material and its pass,
// replaceable per-draw values, and the device.
struct CubeFaceDrawState
{
    explicit CubeFaceDrawState(GfxDevice& drawDevice)
        : device(&drawDevice)
    {
    }

    // Sets pass 0 of `next` unless it is already the current material.
    void SelectMaterial(Material& next);

    Material* material = nullptr;
    int32_t pass = 0;
    const ShaderChannelBindings* passState = nullptr;
    MaterialPropertyBlock properties;
    GfxDevice* device = nullptr;
};

// The depth of the first face a convolution or blend draws, and the step down after each face.
constexpr float kCubeFaceFirstDepth = 1.0f - 1.0f / 65536.0f;
constexpr float kCubeFaceDepthStep = 1.0f / 65536.0f;

// The four corner directions of face `face` (0 +X .. 5 -Z), corners A to D.
const float (&GetCubeFaceCorners(int32_t face))[4][3];

// One full-screen quad into `face` of `target` at `mipLevel`, sampling along the face's corner
// directions, with the state's pass and values.
void DrawCubeFace(GfxDevice& device, CubeFaceDrawState& state, RenderTexture* target, int32_t mipLevel, int32_t face,
                  float depth);

// Renders the probe into the job's face texture: cube faces of `faceMask` for a cube probe, one
// orthographic view for a card probe; other probe types draw nothing.
void CaptureProbeFaces(ReflectionProbe& probe, ProbeRenderJob& job, int32_t faceMask, bool useOcclusionCulling);
void CaptureCubeFaces(ReflectionProbe& probe, RenderTexture* texture, int32_t faceMask, bool useOcclusionCulling);
void CaptureCard(ReflectionProbe& probe, RenderTexture* texture, bool useOcclusionCulling);

// Convolves the job's cube when its face texture has mipmaps.
void ConvolveProbeJob(ProbeRenderJob& job, int32_t faceMask, int32_t firstLevel, int32_t lastLevel, bool finish);
// Level 1 blurred from level 0, into both of the job's textures.
void ConvolveFirstLevel(ProbeRenderJob& job);
// The rest of the chain blurred, then remapped along the roughness curve into the face texture.
void ConvolveAndFinish(ProbeRenderJob& job);

// Blurs levels firstLevel..lastLevel (compared unsigned: -1 is every level) of the faces in
// `faceMask`, ping-ponging between `src` and `dst`; with `finish` and the chain complete, remaps the
// chain into `src`. -1 when a texture or shader is missing (nothing drawn), else whether `src`
// now holds a finished chain.
int32_t ConvolveCube(RenderTexture* src, RenderTexture* dst, int32_t faceMask, int32_t firstLevel, int32_t lastLevel,
                     bool finish);

// The level the roughness remap of level `level` samples in a cube of width `width` whose last
// level is `lastLevel`.
float RemapSampleLevel(int32_t width, int32_t level, int32_t lastLevel);

// Deletes the three cube materials; the next use makes them again.
void ReleaseCubeMaterials();

// Mixes `texA` and `texB` by `value` (clamped to 0..1) into every level `destination` has. False,
// with nothing drawn, without the blend shader or when `destination` is not a cube render texture.
bool BlendCubes(Texture* texA, Texture* texB, Texture* destination, float value);
