// Legacy curve binding and one sampling step over arbitrary path and attribute texts: each input
// is split into curves of class ids drawn from 1, 4, 21, 114 and 137 (and the transform's own
// curve lists), bound against a small fixed hierarchy and sampled. Nothing may be written outside
// the bound objects (the sanitizer watches) and every bound field must lie inside its object.
//
// Input: records of one selector byte (bits 0-2 the class or list, bit 3 the value's sign) followed
// by a text up to a zero byte: the path, up to a '|', then the attribute.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <string>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

Animation* g_Animation = nullptr;

Animation* FindAnimation(Vorla::GameObject& gameObject)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (auto* animation = dynamic_cast<Animation*>(gameObject.GetComponentAtIndex(i)))
        {
            return animation;
        }
    }
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    SetLegacyEventFirer(nullptr);
    Vorla::GameObject& root = CreateGameObjectWithComponents("root", "Transform", "Animation", nullptr);
    Vorla::GameObject& body = CreateGameObjectWithComponents("body", "Transform", "MeshRenderer", nullptr);
    Vorla::GameObject& skin = CreateGameObjectWithComponents("skin", "Transform", "SkinnedMeshRenderer", nullptr);
    Vorla::GameObject& tip = CreateGameObjectWithComponents("tip", "Transform", nullptr);
    GetTransformOf(body)->SetParent(GetTransformOf(root));
    GetTransformOf(skin)->SetParent(GetTransformOf(body));
    GetTransformOf(tip)->SetParent(GetTransformOf(skin));
    g_Animation = FindAnimation(root);
    Require(g_Animation != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int32_t kClassIDs[] = {1, 4, 21, 114, 137};
    AnimationClip* clip = NewFuzzRecordObject<AnimationClip>(kMemBaseObject);
    clip->SetName("fuzz");
    clip->SetLegacy(true);
    size_t at = 0;
    while (at < size && clip->GetFloatCurves().size() < 64)
    {
        const uint8_t selector = data[at++];
        std::string text;
        while (at < size && data[at] != 0)
        {
            text.push_back(char(data[at++]));
        }
        ++at;
        const size_t bar = text.find('|');
        const std::string path = text.substr(0, bar);
        const std::string attribute = bar == std::string::npos ? "" : text.substr(bar + 1);
        const float value = (selector & 8) != 0 ? -0.75f : 0.5f;
        const uint8_t pick = selector & 7;
        if (pick == 5)
        {
            Vector3Curve curve;
            curve.path = path.c_str();
            curve.curve.InsertKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(value, value, value)));
            clip->GetPositionCurves().push_back(curve);
        }
        else if (pick == 6)
        {
            QuaternionCurve curve;
            curve.path = path.c_str();
            curve.curve.InsertKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(value, 0.0f, 0.0f, 1.0f)));
            clip->GetRotationCurves().push_back(curve);
        }
        else
        {
            FloatCurve curve;
            curve.path = path.c_str();
            curve.attribute = attribute.c_str();
            curve.classID = kClassIDs[pick % 5];
            curve.curve.InsertKey(Keyframe(0.0f, value));
            clip->GetFloatCurves().push_back(curve);
        }
    }
    clip->AfterLoad(0);
    g_Animation->SetClips({PPtr<AnimationClip>(clip->GetInstanceID())});
    g_Animation->BuildAnimationStates();
    Require(g_Animation->GetStates().size() == 1);
    g_Animation->Play(*g_Animation->GetStates()[0], Animation::kStopAll);
    g_Animation->UpdateAnimation(0.0);
    for (const BoundCurve& bound : g_Animation->GetBoundCurves())
    {
        if (bound.GetKind() == BoundCurve::kFloat || bound.GetKind() == BoundCurve::kBool)
        {
            const ClassRecord* record = FindClassRecord(bound.targetObject->GetClassID());
            Require(record != nullptr);
            const uint8_t* begin = reinterpret_cast<const uint8_t*>(bound.targetObject);
            const uint8_t* field = static_cast<const uint8_t*>(bound.targetPtr);
            Require(field >= begin && field < begin + record->instanceSize);
        }
    }
    // Any game object the curves switched off comes back for the next input.
    g_Animation->HandleDeactivation(0);
    DeleteObjectNow(clip);
    g_Animation->SetClips({});
    return 0;
}
