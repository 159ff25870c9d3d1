// Buttons, their lights and the coloured blocks on the play fixture's scene: the presses and
// releases that signal, the lights and blocks that follow their colour or their link, and the cap.
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Button2.h"
#include "Game/Scene/Play/ColoredObject2.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game::Scene;
using SceneTesting::PhysObjectScene;
using VorlaEngine::BoxCollider2D;
using VorlaEngine::Collider2D;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

// Each test builds buttons, lights and blocks in code or from the level prefabs, runs a frame so
// they can start, and then calls the button's trigger methods itself instead of waiting for
// physics contacts. A press or release that signals shows up in the Enabled state of lights with
// the button's colour and of blocks whose Activator equals its UniqueID. The fixture puts a fresh
// level in LevelLoader::LevelCurrent for the length of a test and then puts the old one back. It
// also empties the static subscriber list, so that no signal reaches objects of an earlier scene.
class Buttons : public PhysObjectScene
{
protected:
    void SetUp() override
    {
        // The base scene comes up first and goes down last, so the level is swapped only while the
        // scene exists.
        PhysObjectScene::SetUp();
        m_Previous = LevelLoader::LevelCurrent;
        LevelLoader::LevelCurrent = Game::Level::New();
    }

    void TearDown() override
    {
        // The list is static and outlives the scene, so entries left by this test's lights and
        // blocks would still be there when the next test signals. It can be null, hence the check.
        if (InputOutput::Subscribers != nullptr)
        {
            InputOutput::Subscribers->Clear();
        }
        LevelLoader::LevelCurrent = m_Previous;
        PhysObjectScene::TearDown();
    }

    // A button at (x, 200) with a base and a cap as its children.
    static Button2* Button(float x, int32_t color, bool pressure, int32_t id)
    {
        GameObject* object = NewObject("Button");
        object->get_transform()->set_position(Vector3(x, 200.0f, 0.0f));
        // The order matters: the cap has to be child 1, as it is in the prefabs. Both children are
        // attached before the component is added, so they are there whenever it looks for them.
        for (const char* name : {"Base", "Cap"})
        {
            NewObject(name)->get_transform()->SetParent(object->get_transform(), false);
        }
        auto* button = object->AddComponent<Button2>();
        // These fields are set after AddComponent but before the caller's first RunFrames, so a
        // test must not run a frame until it has finished setting up its objects.
        button->ColorIndex = color;
        button->Pressure = pressure;
        button->UniqueID = id;
        return button;
    }

    static ButtonLight2* Light(int32_t color)
    {
        auto* light = NewObject("Light")->AddComponent<ButtonLight2>();
        light->ColorIndex = color;
        return light;
    }

    static ColoredObject2* Block(int32_t color, int32_t activator, bool on)
    {
        GameObject* object = NewObject("Coloured");
        object->get_transform()->set_position(Vector3(900.0f, 400.0f, 0.0f));
        // The collider and renderer go on before ColoredObject2. The tests read them through the
        // block's Collider and Renderer fields, which nothing here assigns, so the component has
        // to find them itself.
        object->AddComponent<BoxCollider2D>()->set_size(VorlaEngine::Vector2(64.0f, 64.0f));
        object->AddComponent<VorlaEngine::SpriteRenderer>();
        auto* block = object->AddComponent<ColoredObject2>();
        block->ColorIndex = color;
        block->Activator = activator;
        // This is the state before any signal. A block that starts on is switched off by a press
        // and on again by the release.
        block->Enabled = on;
        return block;
    }

    // A still body on the critters' layer, far from the button so that only the calls count.
    Collider2D* Critter(float x)
    {
        PhysObject2* crate = Crate(x, 600.0f);
        // Without gravity the body stays where it was put while frames run, so it cannot fall into
        // a trigger and add a press of its own.
        crate->Rigidbody->set_gravityScale(0.0f);
        // Layer 12 is what makes the button accept the body. The same crate on layer 0 is ignored.
        crate->get_gameObject()->set_layer(12);
        return crate->Collider;
    }

    Game::Level* m_Previous = nullptr;
};

// Colour and link are kept apart on purpose. The button has colour 1 and id 7. One light shares
// only the colour, while the other light and one block have colour 2 but Activator 7. The last
// block matches neither, so each change can have only one cause.
TEST_F(Buttons, APressureButtonSignalsOnTheFirstPressAndOnTheLastReleaseOnly)
{
    Button2* button = Button(300.0f, 1, true, 7);
    ButtonLight2* light = Light(1);
    ButtonLight2* linkedLight = Light(2);
    linkedLight->Activator = 7;
    ColoredObject2* linked = Block(2, 7, true);
    ColoredObject2* other = Block(3, 0, true);
    Collider2D* a = Critter(100.0f);
    Collider2D* b = Critter(200.0f);
    Collider2D* crate = Critter(400.0f);
    // This body differs from the critters in its layer alone, so the ignored press below can only
    // be due to the layer.
    crate->get_gameObject()->set_layer(0);
    RunFrames(1);
    ASSERT_FALSE(button->Enabled);

    button->OnTriggerEnter2D(crate);
    EXPECT_FALSE(button->Enabled) << "only critters press";
    button->OnTriggerEnter2D(a);
    EXPECT_TRUE(button->Enabled);
    EXPECT_TRUE(light->Enabled) << "same colour";
    EXPECT_FALSE(linkedLight->Enabled) << "a light follows colour only";
    // A signal inverts the block: it began on, so the press turns it off and the release turns it
    // back on.
    EXPECT_FALSE(linked->Enabled) << "linked by its activator";
    EXPECT_FALSE(linked->Collider->get_enabled()) << "switched off, it lets critters through";
    EXPECT_LT(linked->Renderer->get_color().a, 0.5f) << "and looks open";
    EXPECT_FLOAT_EQ(other->Renderer->get_color().a, 1.0f);
    EXPECT_TRUE(other->Enabled);

    button->OnTriggerEnter2D(b);
    // Collider a enters twice but must count once. If the button merely added up entries it would
    // hold three here, and the two exits below would leave one behind and keep it pressed.
    button->OnTriggerEnter2D(a);
    button->OnTriggerExit2D(a);
    EXPECT_TRUE(button->Enabled) << "one critter is still on it";
    EXPECT_TRUE(light->Enabled);
    button->OnTriggerExit2D(b);
    EXPECT_FALSE(button->Enabled);
    EXPECT_FALSE(light->Enabled) << "the release signals again";
    EXPECT_TRUE(linked->Enabled);
    EXPECT_TRUE(linked->Collider->get_enabled());
    EXPECT_FLOAT_EQ(linked->Renderer->get_color().a, 1.0f);
    // The button is already empty. If this second exit signalled, the block would be inverted once
    // more and end up off.
    button->OnTriggerExit2D(b);
    EXPECT_TRUE(linked->Enabled) << "a collider that left already signals nothing";
}

TEST_F(Buttons, AOneTouchButtonStaysDownAndItsCapTravelsItsDistanceInItsTime)
{
    // With Pressure false the first press is final: neither an exit nor another critter changes
    // the state.
    Button2* button = Button(300.0f, 1, false, 3);
    ButtonLight2* light = Light(1);
    Collider2D* a = Critter(100.0f);
    Collider2D* b = Critter(200.0f);
    RunFrames(1);
    ASSERT_NE(button->TransButton, nullptr);
    // The cap's height is read before the press, so the distances below are relative and do not
    // depend on where the button stands.
    const float rest = button->TransButton->get_position().y;
    button->OnTriggerEnter2D(a);
    // After 0.2 s the cap must be between 10 and 52 units down, which rules out both a jump to the
    // end and a late start. After 0.4 s in all it must rest at exactly 52.
    StepFor(0.2f);
    const float midway = button->TransButton->get_position().y;
    EXPECT_LT(midway, rest - 10.0f);
    EXPECT_GT(midway, rest - 52.0f);
    StepFor(0.2f);
    EXPECT_NEAR(button->TransButton->get_position().y, rest - 52.0f, 1e-3f);
    button->OnTriggerExit2D(a);
    // A second signal would turn the light off again, as the release does for a pressure button.
    // The light still being on therefore shows that only the first press signalled.
    button->OnTriggerEnter2D(b);
    EXPECT_TRUE(button->Enabled);
    EXPECT_TRUE(light->Enabled) << "no second signal";
    // The Kind field says which record type GenerateType returned, and the cast on the next line
    // relies on it being Button. OneTouch is the opposite of Pressure.
    EXPECT_EQ(button->GenerateType()->Kind, Game::LevelObjectKind::Button);
    EXPECT_TRUE(reinterpret_cast<Game::Button*>(button->GenerateType())->OneTouch);
}

// The cap travels further than it is tall, so the level's button would show its pressed cap through
// the floor: from the prefab, the cap is a picture of its own drawn through the cut material, and
// each button cuts its own copy by the depth its cap has sunk, whole at rest, gone when fully down.
TEST_F(Buttons, APressedCapFromThePrefabSinksIntoItsHousingAndRisesWhole)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    ASSERT_NE(prefabs, nullptr);
    auto place = [&](float x)
    {
        auto* object = static_cast<GameObject*>(VorlaEngine::Object::Instantiate(prefabs->ButtonPressure));
        // The copy is moved before it is activated, so code that runs on activation sees the final
        // position. The cap's rest position, which the cut is measured from, depends on that.
        object->get_transform()->set_position(Vector3(x, 200.0f, 0.0f));
        object->SetActive(true);
        return object->GetComponent<Button2>();
    };
    Button2* button = place(300.0f);
    // This button is never pressed. It shows whether a change to one cap's material leaks into
    // another's.
    Button2* other = place(500.0f);
    Collider2D* a = Critter(100.0f);
    RunFrames(1);
    ASSERT_NE(button->TransButton, nullptr);
    auto* cap = button->TransButton->GetComponent<VorlaEngine::SpriteRenderer>();
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(cap->get_sprite(), nullptr) << "a picture of its own";
    VorlaEngine::Material* material = cap->get_material();
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(material));
    EXPECT_EQ(Managed::ToUtf8(material->get_shader()->get_name()), "Game/Sprite Cut");
    VorlaEngine::Material* otherMaterial =
        other->TransButton->GetComponent<VorlaEngine::SpriteRenderer>()->get_material();
    EXPECT_NE(material, otherMaterial) << "each cap cuts a copy of its own";
    // Reads the cut from a material: 0 is a whole cap, 1 is a cap cut away completely.
    auto cut = [](VorlaEngine::Material* m)
    {
        return m->GetFloat(Managed::NewString(SceneNames::kCapCutProperty));
    };
    EXPECT_FLOAT_EQ(cut(material), 0.0f) << "whole at rest";

    button->OnTriggerEnter2D(a);
    // The step is kept short so that the cap is still partly visible. The two asserts below guard
    // this, because outside that range the cut sits at one of its limits and the ratio would prove
    // nothing.
    StepFor(0.05f);
    // The rest position is expressed in the cap's own space, so its y is how far the cap has sunk
    // below it, and is positive on the way down. With a cap 14 units tall, a depth of 7 gives a
    // cut of 7 / 14 = 0.5.
    const float sunk = button->TransButton->InverseTransformPoint(button->vecOrigPos).y;
    ASSERT_GT(sunk, 0.0f);
    ASSERT_LT(sunk, float(kButtonCapHeight));
    EXPECT_NEAR(cut(material), sunk / float(kButtonCapHeight), 0.02f) << "cut where it meets its housing";
    StepFor(0.4f);
    // The plain ratio would be 52 / 14, about 3.7, so the value has to be held at 1.
    EXPECT_FLOAT_EQ(cut(material), 1.0f) << "52 units down, a 14-unit cap is out of sight";
    EXPECT_FLOAT_EQ(cut(otherMaterial), 0.0f);
    button->OnTriggerExit2D(a);
    StepFor(0.4f);
    EXPECT_FLOAT_EQ(cut(material), 0.0f) << "risen whole";

    // The palette shows the whole button, not the housing alone.
    auto* lo = prefabs->ButtonPressure->GetComponent<Button2>();
    ASSERT_NE(lo->LevelEditorSprite, nullptr);
    EXPECT_NE(lo->LevelEditorSprite,
              prefabs->ButtonPressure->GetComponent<VorlaEngine::SpriteRenderer>()->get_sprite());
}

TEST_F(Buttons, ThePrefabsCarryTheirClassesAndThePressureButtonIsOne)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    ASSERT_NE(prefabs, nullptr);
    // The asserts come first because the following lines dereference the same component.
    ASSERT_NE(prefabs->ButtonPressure->GetComponent<Button2>(), nullptr);
    EXPECT_TRUE(prefabs->ButtonPressure->GetComponent<Button2>()->Pressure);
    EXPECT_FALSE(prefabs->ButtonOneTouch->GetComponent<Button2>()->Pressure);
    EXPECT_EQ(prefabs->ButtonOneTouch->get_transform()->get_childCount(), 2) << "the cap is child 1";
    EXPECT_NE(prefabs->ButtonLight->GetComponent<ButtonLight2>(), nullptr);
    EXPECT_NE(prefabs->ColoredBlock->GetComponent<ColoredObject2>(), nullptr);
    EXPECT_NE(prefabs->ColoredBlock->GetComponent<VorlaEngine::Animator>(), nullptr);
}

TEST_F(Buttons, ALightFromItsPrefabShowsTwoTurningGlowsWhileOnAndItsIndicatorOnlyInTheEditor)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    ASSERT_NE(prefabs, nullptr);
    ButtonLight2* kind = prefabs->ButtonLight->GetComponent<ButtonLight2>();
    ASSERT_NE(kind->LightGlowPrefab, nullptr);
    // The children have a fixed order: lamp at 0, indicator at 1, glow at 2. The indicator is
    // fetched by index 1 further down, so reordering the prefab breaks that lookup.
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(prefabs->ButtonLight->get_transform()->GetChild(i)->GetComponent<VorlaEngine::SpriteRenderer>(),
                  nullptr)
            << "lamp, indicator and glow have pictures";
    }

    auto* object = static_cast<GameObject*>(VorlaEngine::Object::Instantiate(prefabs->ButtonLight));
    ButtonLight2* light = object->GetComponent<ButtonLight2>();
    // Colour and state are set on the copy before its first frame, so the light starts already on
    // and no button is needed.
    light->ColorIndex = 3;
    light->Enabled = true;
    RunFrames(2);
    VorlaEngine::Transform* own = object->get_transform();
    EXPECT_FALSE(own->GetChild(1)->GetComponent<VorlaEngine::SpriteRenderer>()->get_enabled()) << "the indicator";
    for (int32_t i = 0; i < 2; ++i)
    {
        // The glows come from the light's own array, not from a child index, and must hang under
        // the light itself so that they move with it.
        VorlaEngine::SpriteRenderer* glow = (*light->GlowRenderer)[i];
        ASSERT_TRUE(VorlaEngine::Object::op_Implicit(glow));
        EXPECT_EQ(glow->get_transform()->get_parent(), own);
        EXPECT_NE(glow->get_sprite(), nullptr);
        EXPECT_TRUE(glow->get_enabled());
        EXPECT_FLOAT_EQ(glow->get_color().a, 0.5f);
    }
    // Only a difference in rotation is checked, so the turning speed can be tuned without touching
    // this test.
    const float before = (*light->GlowTransform)[0]->get_rotation().z;
    RunFrames(6);
    EXPECT_NE((*light->GlowTransform)[0]->get_rotation().z, before) << "the glows turn";
    light->Enabled = false;
    // Writing Enabled changes only the field, and SetEnabled carries it over to the glow
    // renderers. No frame runs in between, so both must go dark within the call.
    light->SetEnabled();
    EXPECT_FALSE((*light->GlowRenderer)[0]->get_enabled());
    EXPECT_FALSE((*light->GlowRenderer)[1]->get_enabled());
}
} // namespace
