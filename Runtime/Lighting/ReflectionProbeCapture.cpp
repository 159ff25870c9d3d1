#include "Runtime/Lighting/ReflectionProbeCapture.h"

#include <algorithm>

namespace
{
IReflectionProbeCapture g_DefaultCapture;
IReflectionProbeCapture* g_Capture = nullptr;
} // namespace

void IReflectionProbeCapture::RenderFaces(ReflectionProbe& probe, Camera&, ProbeRenderJob&, int32_t faceMask, bool)
{
    m_Calls.push_back(Call{Call::kRenderFaces, &probe, faceMask, 0, 0, false, 0.0f});
}

void IReflectionProbeCapture::Convolve(ProbeRenderJob&, int32_t firstLevel, int32_t lastLevel, bool finish)
{
    m_Calls.push_back(Call{Call::kConvolve, nullptr, 63, firstLevel, lastLevel, finish, 0.0f});
}

void IReflectionProbeCapture::BlendCubes(Texture&, Texture&, float blend, Texture&)
{
    m_Calls.push_back(Call{Call::kBlend, nullptr, 63, 0, 0, false, blend});
}

int32_t IReflectionProbeCapture::CountCalls(Call::Kind kind) const
{
    return int32_t(std::count_if(m_Calls.begin(), m_Calls.end(), [&](const Call& call) { return call.kind == kind; }));
}

IReflectionProbeCapture& GetReflectionProbeCapture()
{
    return g_Capture != nullptr ? *g_Capture : g_DefaultCapture;
}

void SetReflectionProbeCapture(IReflectionProbeCapture* capture)
{
    g_Capture = capture;
}
