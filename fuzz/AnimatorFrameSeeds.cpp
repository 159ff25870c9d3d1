// Writes a starting corpus for AnimatorFrameFuzz: a controller of two states (Idle and Walk, a
// trigger between them, a humanoid layer with the IK pass) over two clips, the humanoid test avatar
// and an animator record, with calls that play, trigger, bind bones and ask for skin matrices over
// frames of varied delta times. One seed carries the avatar's bytes, one leans on the test avatar
// to stay small, one keeps the bone transforms.
//
// Usage: AnimatorFrameSeeds DIRECTORY
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "fuzz/AnimatorFrameInput.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace AnimatorFrameInput;
using Description = ControllerDescription;

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutCall(std::vector<uint8_t>& out, uint8_t kind, uint8_t argument, uint32_t word, uint16_t half)
{
    out.push_back(kind);
    out.push_back(argument);
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(uint8_t(word >> shift));
    }
    Put16(out, half);
}

AnimationClip* Clip(const char* text)
{
    auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    std::string error;
    if (!BuildAnimationClip(text, *clip, &error))
    {
        std::fprintf(stderr, "AnimatorFrameSeeds: %s\n", error.c_str());
        return nullptr;
    }
    return clip;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: AnimatorFrameSeeds DIRECTORY\n");
        return 2;
    }
    StartFuzzRecordEngine();
    // Kept small, so that a whole input fits the fuzzer's usual length limit.
    AnimationClip* idle = Clip("wrap 2\nfloat . Speed 95\nkey 0 0 0 0\nkey 1 1 0 0\nevent 0.25 Step\n");
    AnimationClip* walk = Clip("position Body\nkey 0 0 0 0 0 1 0 0 1 0\nkey 0.5 0 1 0 0 1 0 0 1 0\n");
    if (idle == nullptr || walk == nullptr)
    {
        return 1;
    }
    AnimatorControllerDescription d;
    d.controller.parameters = {{"Speed", kValueTypeFloat}, {"Jump", kValueTypeTrigger}, {"On", kValueTypeBool}};
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states.resize(2);
    machine.states[0].name = "Idle";
    machine.states[0].motions = {Description::Motion::Clip(1)};
    machine.states[0].loop = true;
    Description::Transition jump;
    jump.destination = Description::Destination::State("Walk");
    jump.conditions = {{kConditionModeIf, "Jump", 0.0f}};
    jump.duration = 0.25f;
    machine.states[0].transitions = {jump};
    machine.states[1].name = "Walk";
    machine.states[1].motions = {Description::Motion::Clip(2)};
    Description::Transition back;
    back.destination = Description::Destination::State("Idle");
    back.hasExitTime = true;
    back.exitTime = 0.75f;
    machine.states[1].transitions = {back};
    d.controller.stateMachines = {machine};
    d.controller.layers.resize(2);
    d.controller.layers[0].name = "Base";
    d.controller.layers[1].name = "Upper";
    d.controller.layers[1].blendingMode = kLayerBlendingModeAdditive;
    d.controller.layers[1].defaultWeight = 0.5f;
    d.clips = {{1, PPtr<AnimationClip>(idle->GetInstanceID())}, {2, PPtr<AnimationClip>(walk->GetInstanceID())}};
    auto* controller =
        static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
    std::string error;
    if (controller == nullptr || !BuildAnimatorController(d, *controller, &error))
    {
        std::fprintf(stderr, "AnimatorFrameSeeds: %s\n", error.c_str());
        return 1;
    }
    Avatar* human = NewTestHumanAvatar();
    auto* animator = static_cast<Animator*>(CreateObjectByClassID(Animator::kClassID, 0, kMemBaseObject));
    if (human == nullptr || animator == nullptr)
    {
        return 1;
    }
    animator->SetApplyRootMotion(true);
    const std::vector<uint8_t> sections[kSectionCount] = {WrittenFuzzRecord(*human), WrittenFuzzRecord(*controller),
                                                          WrittenFuzzRecord(*idle), WrittenFuzzRecord(*walk)};
    const std::vector<uint8_t> animatorBytes = WrittenFuzzRecord(*animator);

    struct Seed
    {
        const char* name;
        uint8_t mode;
        bool avatarBytes;
    };

    const Seed seeds[] = {
        {"human-bytes-optimized", 0, true},
        {"test-human-optimized", kModeTestHuman, false},
        {"test-human-hierarchy", uint8_t(kModeTestHuman | kModeKeepHierarchy), false},
        {"test-human-physics", uint8_t(kModeTestHuman | kModeAnimatePhysics), false},
    };
    for (const Seed& seed : seeds)
    {
        std::vector<uint8_t> out;
        out.push_back(seed.mode);
        std::vector<uint8_t> calls;
        PutCall(calls, kCallSetTrigger, 0x40, 4, 0);        // "Jump"
        PutCall(calls, kCallBindBones, 20, 2, 0);           // twenty of the skeleton's ids, all found
        PutCall(calls, kCallSkinMatrices, 0x80 | 12, 3, 0); // with bind poses
        PutCall(calls, kCallStateInfo, 0, 0, 0);
        PutCall(calls, kCallPlay, 0xC0, 1, 0xFFFF); // "Walk" on its layer, kept playing
        PutCall(calls, kCallSpeed, 0, 0, 0x1800);
        PutCall(calls, kCallSkinMatrices, 30, 11, 5);
        PutCall(calls, kCallStateInfo, 5, 0, 1); // a layer the controller lacks
        PutCall(calls, kCallResetTrigger, 0x40, 4, 0);
        PutCall(calls, kCallPlay, 0xC0, 0, 0); // "Idle" from its start
        PutCall(calls, kCallSettings, 1, 0, 0);
        PutCall(calls, kCallSkinMatrices, 0x80 | 25, 21, 0);
        out.push_back(uint8_t(calls.size() / kCallSize));
        for (size_t frame = 0; frame < kFrameCount; ++frame)
        {
            // Mostly 1/60 s; a long frame, a stopped one and a visibility flip on the way.
            uint8_t byte = 4;
            if (frame == 7)
            {
                byte = 60;
            }
            else if (frame == 12)
            {
                byte = 4 | kFrameStopTime;
            }
            else if (frame == 20)
            {
                byte = 4 | kFrameToggleVisible;
            }
            out.push_back(byte);
        }
        out.insert(out.end(), calls.begin(), calls.end());
        Put16(out, seed.avatarBytes ? uint32_t(sections[0].size()) : 0u);
        for (size_t i = 1; i < kSectionCount; ++i)
        {
            Put16(out, uint32_t(sections[i].size()));
        }
        for (size_t i = 0; i < kSectionCount; ++i)
        {
            if (i != 0 || seed.avatarBytes)
            {
                out.insert(out.end(), sections[i].begin(), sections[i].end());
            }
        }
        out.insert(out.end(), animatorBytes.begin(), animatorBytes.end());
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(out.data(), 1, out.size(), file);
            std::fclose(file);
        }
    }
    return 0;
}
