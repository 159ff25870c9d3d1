#pragma once

// What the reflection-probes manager asks of the capture machinery: render cube faces from a
// probe, convolve mip levels of a job's cube and blend cubes into a destination. The default only
// counts and records its calls, so the manager's scheduling can be followed without a GPU.

#include <cstdint>
#include <vector>

class Camera;
class ReflectionProbe;
class Texture;
struct ProbeRenderJob;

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

// The installed capture; the counting default until another is installed.
IReflectionProbeCapture& GetReflectionProbeCapture();
// Null restores the default. Not owned.
void SetReflectionProbeCapture(IReflectionProbeCapture* capture);
