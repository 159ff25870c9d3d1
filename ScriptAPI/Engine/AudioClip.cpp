#include "ScriptAPI/Engine/AudioClip.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_GetLength("VorlaEngine.AudioClip::get_length()");
} // namespace

float AudioClip::get_length()
{
    return s_GetLength.Get<float(AudioClip*)>()(this);
}

void AudioClip::InvokePCMReaderCallback_Internal(Managed::ArrayOf<float>* data)
{
    if (m_PCMReaderCallback != nullptr)
    {
        void* args[] = {data};
        Managed::InvokeDelegate(m_PCMReaderCallback, args, 1);
    }
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PCMSetPositionCallback != nullptr)
    {
        void* args[] = {&position};
        Managed::InvokeDelegate(m_PCMSetPositionCallback, args, 1);
    }
}

namespace
{
using C = AudioClip;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_PCMReaderCallback = Managed::ClassHolder<C::PCMReaderCallback>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "AudioClip/PCMReaderCallback",
                              {Managed::TypeSlot<Managed::ArrayOf<float>*>()});
Managed::Class* const s_PCMSetPositionCallback = Managed::ClassHolder<C::PCMSetPositionCallback>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "AudioClip/PCMSetPositionCallback",
                              {Managed::TypeSlot<int32_t>()});

// Bound by name to the engine's clip class.
Managed::Class* const s_AudioClip =
    Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "AudioClip")
        .Parent<Object>()
        .Field<&C::m_PCMReaderCallback>("m_PCMReaderCallback", kPrivate)
        .Field<&C::m_PCMSetPositionCallback>("m_PCMSetPositionCallback", kPrivate)
        .Method<&C::get_length>("get_length")
        .Method<&C::InvokePCMReaderCallback_Internal>("InvokePCMReaderCallback_Internal", Managed::kMethodPrivate)
        .Method<&C::InvokePCMSetPositionCallback_Internal>("InvokePCMSetPositionCallback_Internal",
                                                           Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
