// A dead critter's body on objects of the code-built scene: the stages from the rest of the death
// animation through lying and the linear fade to the destroyed object, the material change, the
// idle component, and the watchers of burning and electrocuted bodies.
#include "Game/Scene/Play/CritDeadFire.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/CritterDeath.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"

#include <gtest/gtest.h>

namespace
{
using namespace SceneCameraTesting;
using Game::Scene::Critter2;
using Game::Scene::CritterDeath;
using VorlaEngine::Object;
using VorlaEngine::Vector2;

// Builds a critter by hand and drives its death component with direct Activate calls, so the tests
// set the animation time themselves and Critter2's own kill path is not involved.
class CritterDeaths : public CameraScene
{
protected:
    // Plain pointers into one scene object. Once the death component has destroyed that object
    // they must not be used for component calls; the tests then ask op_Implicit alone.
    struct Body
    {
        Critter2* critter;
        CritterDeath* death;
        VorlaEngine::Rigidbody2D* body;
        VorlaEngine::Collider2D* collider;
        VorlaEngine::SpriteRenderer* sprite;
    };

    // The native components must exist before the scripts are added, since the lookups below and
    // the smoke field rely on finding them on the same object.
    Body NewBody()
    {
        Vorla::GameObject& object =
            NewGameObjectWithComponents("Critter", true, 0, "Transform", "SpriteRenderer", "BoxCollider2D",
                                        "Rigidbody2D", "ParticleSystem", nullptr);
        Body b{};
        b.critter = AddScript<Critter2>(object);
        b.death = AddScript<CritterDeath>(object);
        // Off until the critter's death activates it.
        b.death->set_enabled(false);
        b.body = b.critter->GetComponent<VorlaEngine::Rigidbody2D>();
        b.collider = b.critter->GetComponent<VorlaEngine::Collider2D>();
        b.sprite = b.critter->GetComponent<VorlaEngine::SpriteRenderer>();
        // The object's own particle system serves as the death smoke. It is stopped here so that a
        // later get_isPlaying can be true only through the death stages.
        b.critter->DeathSmokeFX = b.critter->GetComponent<VorlaEngine::ParticleSystem>();
        b.critter->DeathSmokeFX->Stop();
        // A material of its own, so the fire test can tell this fallback from a material passed to
        // Activate.
        b.critter->NoBounceMaterial = NewMaterial();
        return b;
    }

    // Creates the native material by class ID, resets it to defaults and returns its script side,
    // which is what the collider's getter is compared with.
    static VorlaEngine::PhysicsMaterial2D* NewMaterial()
    {
        auto* material =
            static_cast<::PhysicsMaterial2D*>(CreateObjectByClassID(::PhysicsMaterial2D::kClassID, 0, kMemBaseObject));
        material->Reset();
        return ScriptOf<VorlaEngine::PhysicsMaterial2D>(material);
    }

    // Runs frames of a 60th of a second for `seconds`.
    void Run(float seconds) { RunFrames(int32_t(seconds * 60.0f + 0.5f)); }
};

TEST_F(CritterDeaths, AShockedBodyHangsForTheRestOfItsAnimationThenDropsSmokesLiesFadesAndGoes)
{
    Body b = NewBody();
    // Starts kinematic so that the drop shows as a change of this flag when stage 1 begins.
    b.body->set_isKinematic(true);
    VorlaEngine::PhysicsMaterial2D* next = NewMaterial();
    RunFrames(1);
    b.death->Activate(0.5f, nullptr, next);
    b.death->WatchShocked();
    // Set after the watcher is on: a velocity of 3 must be back at 0 while the body hangs.
    b.body->set_velocity(Vector2(3.0f, -2.0f));
    // 0.4 s is int(24.5) = 24 frames, still short of the 0.5 s of animation left.
    Run(0.4f);
    EXPECT_EQ(b.death->stage, 0);
    EXPECT_EQ(b.body->get_velocity().x, 0.0f) << "held where it was struck";
    EXPECT_TRUE(b.body->get_isKinematic());
    EXPECT_FALSE(b.critter->DeathSmokeFX->get_isPlaying());

    // Brings the total to 0.6 s, past the 0.5 s given to Activate.
    Run(0.2f);
    EXPECT_EQ(b.death->stage, 1);
    EXPECT_FALSE(b.body->get_isKinematic()) << "it drops";
    EXPECT_TRUE(b.critter->DeathSmokeFX->get_isPlaying()) << "and smokes";
    EXPECT_EQ(b.collider->get_sharedMaterial(), next) << "an empty next animation still changes the material";

    // Lying for BodyLingerTime, then the emitters stop and the body fades linearly over FadeTime.
    Run(2.8f);
    EXPECT_EQ(b.death->stage, 1);
    EXPECT_TRUE(b.critter->DeathSmokeFX->get_enableEmission());
    Run(0.2f);
    EXPECT_EQ(b.death->stage, 2);
    EXPECT_FALSE(b.critter->DeathSmokeFX->get_enableEmission());
    // The alpha is near one half about a second into the fade, and the further 1.1 s below runs
    // past its end. Red stays at 1 because the fade touches the alpha alone.
    Run(1.0f);
    EXPECT_NEAR(b.sprite->get_color().a, 0.5f, 0.05f);
    EXPECT_EQ(b.sprite->get_color().r, 1.0f);
    Run(1.1f);
    EXPECT_FALSE(Object::op_Implicit(b.critter)) << "the critter's object is destroyed";
}

TEST_F(CritterDeaths, ANegativeTimeLeavesTheComponentIdle)
{
    Body b = NewBody();
    RunFrames(1);
    b.death->Activate(-1.0f, nullptr, nullptr);
    // A running component would have left stage 0 in its first frame.
    Run(1.0f);
    EXPECT_EQ(b.death->stage, 0);
    EXPECT_TRUE(Object::op_Implicit(b.critter));
    EXPECT_EQ(b.sprite->get_color().a, 1.0f);
}

TEST_F(CritterDeaths, TheFireWatcherPutsTheFlamesOutOnceTheBodyLies)
{
    Body b = NewBody();
    Vorla::GameObject& flameObject = NewGameObjectWithComponents("Flame", true, 0, "Transform", nullptr);
    auto* flame = ScriptOf<VorlaEngine::GameObject>(&flameObject);
    b.critter->CritDeadFire =
        AddScript<Game::Scene::CritDeadFire>(*static_cast<Vorla::GameObject*>(NativeOf(b.critter->get_gameObject())));
    RunFrames(1);
    // No next material is passed here, which is why the collider ends up with the critter's
    // NoBounceMaterial.
    b.death->Activate(0.5f, nullptr, nullptr);
    b.death->WatchFire(flame);
    // 0.3 s lies inside the animation, so flame and fire script must both still be there; the next
    // run makes it 0.7 s and passes the end.
    Run(0.3f);
    EXPECT_TRUE(Object::op_Implicit(flame));
    EXPECT_TRUE(b.critter->CritDeadFire->get_enabled());
    Run(0.4f);
    EXPECT_FALSE(Object::op_Implicit(flame));
    EXPECT_FALSE(b.critter->CritDeadFire->get_enabled());
    EXPECT_EQ(b.collider->get_sharedMaterial(), b.critter->NoBounceMaterial);
}
} // namespace
