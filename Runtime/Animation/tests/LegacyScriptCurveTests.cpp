// Legacy animation curves on script behaviours: a curve binds the fields of the behaviour that runs
// its script, through a tree made from that behaviour, and never another behaviour's.
#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Has one field of each case under test: a float and a bool, which can be animated, and an int,
// which cannot.
class Flyer : public VorlaEngine::MonoBehaviour
{
public:
    float speed = 0.0f;
    bool flying = false;
    int count = 0;
};

// Shares the field name speed with Flyer, so a curve bound by attribute name alone would show up
// as a changed value here.
class Walker : public VorlaEngine::MonoBehaviour
{
public:
    float speed = 0.0f;
};

// Registered while the program's static objects are initialised, before a test body runs. The
// strings given to Field are the names the curves use as attributes.
Managed::Class* const s_Flyer = Managed::ClassBuilder<Flyer>("Assembly-CSharp.dll", "Game", "Flyer")
                                    .Parent<VorlaEngine::MonoBehaviour>()
                                    .Field<&Flyer::speed>("speed")
                                    .Field<&Flyer::flying>("flying")
                                    .Field<&Flyer::count>("count")
                                    .Register();

Managed::Class* const s_Walker = Managed::ClassBuilder<Walker>("Assembly-CSharp.dll", "Game", "Walker")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .Field<&Walker::speed>("speed")
                                     .Register();

class LegacyScriptCurveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Animation::SetSampleFunction(nullptr);
        SetLegacyEventFirer(nullptr);
        // Both copies are read before the replacements below are installed, since TearDown puts
        // exactly these back.
        services = GetMonoBehaviourServices();
        serializationClasses = GetScriptSerializationClasses();
        SetScriptSerializationClasses(
            MakeScriptSerializationClasses(GetScriptingManager().GetCommonClasses(), nullptr));
        InstallScriptFieldSerialization();
        root = &CreateGameObjectWithComponents("root", "Transform", "Animation", nullptr);
        child = &CreateGameObjectWithComponents("child", "Transform", nullptr);
        // The curves use the path "child", which is resolved from the object that carries the
        // Animation component, so the parent link has to be in place before they are bound.
        GetTransformOf(*child)->SetParent(GetTransformOf(*root));
        for (size_t i = 0; i < root->GetComponentCount(); ++i)
        {
            // Keeps the first match. The member starts as null for each test, because the test
            // framework builds a new fixture object every time.
            animation = animation != nullptr ? animation : dynamic_cast<Animation*>(root->GetComponentAtIndex(i));
        }
    }

    void TearDown() override
    {
        // The objects go first, so that the Animation and the behaviours are gone before the clips
        // and scripts they refer to. The global services are put back last.
        DestroyGameObject(*root);
        for (Object* object : owned)
        {
            DeleteObjectNow(object);
        }
        SetMonoBehaviourServices(services);
        SetScriptSerializationClasses(serializationClasses);
    }

    // Returns the script instance inside the new component, not the component. T must be the type
    // that klass was built for, because the cast does not check it.
    template <class T>
    T& AddScript(Managed::Class* klass)
    {
        EngineString error;
        auto* behaviour = static_cast<::MonoBehaviour*>(AddComponentWithRequirements(
            *child, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(klass), error));
        EXPECT_NE(behaviour, nullptr) << error.c_str();
        return *reinterpret_cast<T*>(behaviour->GetInstance());
    }

    MonoScript& ScriptOf(Managed::Class* klass)
    {
        MonoScript* script = CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(klass));
        EXPECT_NE(script, nullptr);
        // The fixture deletes the script in TearDown, so callers must not.
        owned.push_back(script);
        return *script;
    }

    // Plays one clip of constant script curves and samples it.
    void PlayScriptCurves(const std::vector<std::pair<const char*, float>>& curves, MonoScript& script)
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        owned.push_back(clip);
        clip->SetLegacy(true);
        clip->SetWrapMode(LegacyWrapMode::ClampHold);
        for (const auto& [attribute, value] : curves)
        {
            FloatCurve curve;
            curve.path = "child";
            curve.classID = ::MonoBehaviour::kClassID;
            curve.attribute = attribute;
            // The script reference tells apart behaviours that share one class id and one path.
            curve.script = PPtr<MonoScript>(script.GetInstanceID());
            // Two equal keys make the curve constant, so the value expected is the key's own
            // wherever in the range it is sampled.
            curve.curve.InsertKey(Keyframe(0.0f, value));
            curve.curve.InsertKey(Keyframe(1.0f, value));
            clip->GetFloatCurves().push_back(curve);
        }
        // Runs once all curves are in the clip and before the Animation gets to see it.
        clip->AfterLoad(0);
        animation->SetClips({PPtr<AnimationClip>(clip->GetInstanceID())});
        // The states are built from the clips set just above, so the first state is the one for
        // this clip.
        animation->BuildAnimationStates();
        AnimationState& state = *animation->GetStates()[0];
        state.SetEnabled(true);
        // At full weight the fields should get the curve values themselves: 4.5 arrives as 4.5,
        // with no share of the old value.
        state.SetWeightImmediate(1.0f, false);
        state.SetTime(1.0);
        // Passing the state's own last update time lets no time elapse, so the sample is taken at
        // the time set above.
        animation->UpdateAnimation(state.GetLastUpdateTime());
    }

    Vorla::GameObject* root = nullptr;
    Vorla::GameObject* child = nullptr;
    Animation* animation = nullptr;
    // Clips and scripts made by the helpers, deleted in TearDown after the game objects.
    std::vector<Object*> owned;
    MonoBehaviourServices services;
    ScriptSerializationClasses serializationClasses;
};
} // namespace

TEST_F(LegacyScriptCurveTest, CurvesWriteTheFieldsOfTheBehaviourRunningTheirScript)
{
    // The Walker is added first, so a search that stops at the first behaviour on the child would
    // write its speed and leave the Flyer at 0.
    Walker& walker = AddScript<Walker>(s_Walker);
    Flyer& flyer = AddScript<Flyer>(s_Flyer);
    PlayScriptCurves({{"speed", 4.5f}, {"flying", 1.0f}, {"count", 3.0f}, {"missing", 1.0f}}, ScriptOf(s_Flyer));
    EXPECT_EQ(flyer.speed, 4.5f);
    EXPECT_TRUE(flyer.flying);
    EXPECT_EQ(walker.speed, 0.0f);

    const auto& bound = animation->GetBoundCurves();
    // A curve that finds no target still has its entry, so four curves give four entries.
    ASSERT_EQ(bound.size(), 4u);
    // The kinds are counted instead of read by position, so the test does not depend on the order
    // in which curves are bound.
    std::vector<uint32_t> kinds;
    for (const BoundCurve& curve : bound)
    {
        kinds.push_back(curve.GetKind());
    }
    // An int field is no animatable kind; a missing field stays unbound.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), uint32_t(BoundCurve::kFloat)), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), uint32_t(BoundCurve::kBool)), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), uint32_t(BoundCurve::kUnbound)), 2);
}

TEST_F(LegacyScriptCurveTest, ACurveWhoseScriptNoBehaviourRunsStaysUnbound)
{
    // The only behaviour on the child has a speed field too, but it runs another script. The curve
    // must not fall back to it, so 2.0 does not arrive.
    Walker& walker = AddScript<Walker>(s_Walker);
    PlayScriptCurves({{"speed", 2.0f}}, ScriptOf(s_Flyer));
    ASSERT_EQ(animation->GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation->GetBoundCurves()[0].GetKind(), uint32_t(BoundCurve::kUnbound));
    EXPECT_EQ(walker.speed, 0.0f);
}
