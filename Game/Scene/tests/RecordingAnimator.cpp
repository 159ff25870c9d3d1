// The animator of the scene's fuzz targets and benches: they do not link the animator module (the
// scene tests do), so its internal calls are stood in for here the way the module answers without a
// controller: each layer reports the state it was last sent to, with the normalized time given.
#include "Game/Scene/tests/RecordingAnimator.h"

#include "Platform/Managed/Objects.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "ScriptAPI/Engine/Animator.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
using VorlaEngine::Animator;
using VorlaEngine::AnimatorStateInfo;

std::map<std::pair<const Animator*, int32_t>, AnimatorStateInfo>& States()
{
    static std::map<std::pair<const Animator*, int32_t>, AnimatorStateInfo> states;
    return states;
}

int32_t StringToHash(Managed::String* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    // FNV-1a of the UTF-8 bytes: any stable hash serves the stand-in.
    uint32_t hash = 2166136261u;
    for (unsigned char c : Managed::ToUtf8(name))
    {
        hash = (hash ^ c) * 16777619u;
    }
    return int32_t(hash);
}

std::map<const Animator*, std::vector<int32_t>>& Plays()
{
    static std::map<const Animator*, std::vector<int32_t>> plays;
    return plays;
}

void Play(Animator* self, int32_t state, int32_t layer, float normalizedTime)
{
    Plays()[self].push_back(state);
    AnimatorStateInfo& recorded = States()[{self, layer < 0 ? 0 : layer}];
    const bool keep = std::isinf(normalizedTime) && normalizedTime < 0.0f;
    if (keep && recorded.m_FullPath == state)
    {
        return;
    }
    recorded = AnimatorStateInfo{};
    recorded.m_Name = recorded.m_Path = recorded.m_FullPath = state;
    recorded.m_NormalizedTime = keep ? 0.0f : normalizedTime;
}

AnimatorStateInfo CurrentState(Animator* self, int32_t layer)
{
    const auto found = States().find({self, layer});
    return found != States().end() ? found->second : AnimatorStateInfo{};
}

void StopPlayback(Animator*) {}

std::map<const Animator*, float>& Speeds()
{
    static std::map<const Animator*, float> speeds;
    return speeds;
}

void SetSpeed(Animator* self, float value)
{
    Speeds()[self] = value;
}

// The scene hands its prefabs the game folder's controllers; the stand-in plays without them.
void SetController(Animator*, VorlaEngine::RuntimeAnimatorController*) {}

const InternalCallRegistration s_Hash("VorlaEngine.Animator::StringToHash", &StringToHash);
const InternalCallRegistration s_Play("VorlaEngine.Animator::Play", &Play);
const InternalCallRegistration s_State("VorlaEngine.Animator::GetCurrentAnimatorStateInfo", &CurrentState);
const InternalCallRegistration s_Stop("VorlaEngine.Animator::StopPlayback", &StopPlayback);
const InternalCallRegistration s_SetSpeed("VorlaEngine.Animator::set_speed", &SetSpeed);
const InternalCallRegistration s_SetController("VorlaEngine.Animator::set_runtimeAnimatorController", &SetController);
} // namespace

namespace SceneTesting
{
float RecordedAnimatorSpeed(const Animator* animator)
{
    const auto found = Speeds().find(animator);
    return found != Speeds().end() ? found->second : 1.0f;
}

std::vector<int32_t> RecordedAnimatorPlays(const Animator* animator)
{
    const auto found = Plays().find(animator);
    return found != Plays().end() ? found->second : std::vector<int32_t>{};
}

void ForgetRecordedAnimatorPlays()
{
    Plays().clear();
}
} // namespace SceneTesting
