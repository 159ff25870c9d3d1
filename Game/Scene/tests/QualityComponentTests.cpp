// The rendering and device-quality components: the quality toggle on old, small and listed devices,
// the random sprite texture, the particles' sorting layer, the depth clear and the font-size copy.
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/ClearStencils.h"
#include "Game/Scene/Play/MatchFontSize.h"
#include "Game/Scene/Play/QualityToggle.h"
#include "Game/Scene/Play/SortParticles.h"
#include "Game/Scene/Play/SpriteTextureSwap.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Platform/DeviceInfo.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/MaterialPropertyBlock.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace SceneCameraTesting
{
namespace
{
using Game::Scene::QualityToggle;
using VorlaEngine::GameObject;
using VorlaEngine::Object;

// One entry for each message heard, so its size counts how often a toggle acted. SetUp and NewRig
// both clear it.
std::vector<std::string> g_Heard;

// Hears the toggle's message and notes whether the lists were applied yet.
class QualityListener : public VorlaEngine::MonoBehaviour
{
public:
    // Static because AddComponent creates the listener and gives no chance to pass it anything.
    // NewRig points it at the behaviour its toggle is to switch off.
    static inline VorlaEngine::Behaviour* s_Watched = nullptr;

    void OnQualityToggle()
    {
        // The watched behaviour starts enabled and the toggle's list disables it, so still enabled
        // means the lists have not been applied. With nothing alive to watch the answer is
        // "after".
        g_Heard.push_back(Object::op_Implicit(s_Watched) && s_Watched->get_enabled() ? "before" : "after");
    }
};

// The name registered here is the message the listener answers to.
Managed::Class* const s_QualityListener =
    Managed::ClassBuilder<QualityListener>("GameTests.dll", "GameTest", "QualityListener")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&QualityListener::OnQualityToggle>("OnQualityToggle")
        .Register();

// Hardware model, screen density and the mobile flag are global to the test program. Each test
// starts as a mobile device, and TearDown undoes what the test changed.
class QualityComponents : public CameraScene
{
protected:
    void SetUp() override
    {
        CameraScene::SetUp();
        g_Heard.clear();
        m_Dpi = GameTesting::HarnessScreen::dpi;
        SetMobile(true);
    }

    void TearDown() override
    {
        // A null model ends the override set by a test.
        SetVorlaHardwareModelForTests(nullptr);
        GameTesting::HarnessScreen::dpi = m_Dpi;
        SetMobile(true);
        QualityListener::s_Watched = nullptr;
        CameraScene::TearDown();
    }

    // Creation takes two steps: the first allocates the managed object, the second runs its
    // constructor with the name. The object is not usable between them.
    static GameObject* NewObject(const char* name)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        return object;
    }

    // The class passed in must be the element class for T, because the result is cast without a
    // check. The array is exactly as long as the list, and the values keep their order.
    template <class T>
    static Managed::ArrayOf<T>* ArrayOf(std::initializer_list<T> values, Managed::Class* klass)
    {
        auto* array = reinterpret_cast<Managed::ArrayOf<T>*>(Managed::NewArray(klass, int32_t(values.size())));
        int32_t i = 0;
        for (const T& value : values)
        {
            (*array)[i++] = value;
        }
        return array;
    }

    // A toggle whose object hears its message, switching off one behaviour and one object and
    // switching on another of each.
    struct Rig
    {
        QualityToggle* toggle;
        VorlaEngine::Behaviour* off;
        VorlaEngine::Behaviour* on;
        GameObject* hidden;
        GameObject* shown;
    };

    // Builds everything in the state opposite to the one the toggle produces: what it should
    // switch off starts on, and what it should switch on starts off. Each of the four changes can
    // then be seen.
    Rig NewRig()
    {
        Rig rig{};
        GameObject* object = NewObject("Quality");
        object->AddComponent<QualityListener>();
        rig.toggle = object->AddComponent<QualityToggle>();
        rig.off = NewObject("Off")->AddComponent<VorlaEngine::Canvas>();
        rig.on = NewObject("On")->AddComponent<VorlaEngine::Canvas>();
        rig.on->set_enabled(false);
        rig.hidden = NewObject("Hidden");
        rig.shown = NewObject("Shown");
        rig.shown->SetActive(false);
        auto* behaviours = Managed::ClassOf<VorlaEngine::Behaviour>();
        rig.toggle->DisableBehaviours = ArrayOf<VorlaEngine::Behaviour*>({rig.off}, behaviours);
        rig.toggle->EnableBehaviours = ArrayOf<VorlaEngine::Behaviour*>({rig.on}, behaviours);
        rig.toggle->DisableObjects = ArrayOf<GameObject*>({rig.hidden}, Managed::ClassOf<GameObject>());
        rig.toggle->EnableObjects = ArrayOf<GameObject*>({rig.shown}, Managed::ClassOf<GameObject>());
        QualityListener::s_Watched = rig.off;
        // Drops anything heard while the rig was being put together, so that a test counts only
        // the messages from its own Awake call.
        g_Heard.clear();
        return rig;
    }

    float m_Dpi = 0.0f;
};

TEST_F(QualityComponents, TheToggleActsOnOldGenerationsSmallPhonesAndListedPlatforms)
{
    // Copies the fields of a fresh toggle to look at its defaults. The copy is shallow:
    // iOS_OlderGens still points to the toggle's own array.
    const QualityToggle defaults = *NewRig().toggle;
    EXPECT_TRUE(defaults.Enabled);
    EXPECT_FLOAT_EQ(defaults.SmallDeviceCutoff, 6.3f);
    ASSERT_EQ(defaults.iOS_OlderGens->Length(), 11);
    EXPECT_EQ((*defaults.iOS_OlderGens)[3], VorlaEngine::iOS::DeviceGeneration::iPhone4);
    EXPECT_EQ((*defaults.iOS_OlderGens)[10], VorlaEngine::iOS::DeviceGeneration::iPodTouch4Gen);

    // One device and the checks switched on for it. The sets field is the number of times the
    // toggle should act, counted by the messages heard.
    struct Case
    {
        const char* what;
        const char* model;
        bool checkOld;
        bool checkSmall;
        bool listPlatform;
        int32_t width;
        int32_t height;
        float dpi;
        size_t sets;
    };

    // 1136 x 640 at 326 dots per inch is a 4-inch phone; 2048 x 1536 at 264 a 9.7-inch tablet.
    const Case cases[] = {
        {"an iPhone 4", "iPhone3,1", true, false, false, 2048, 1536, 264.0f, 1},
        {"an iPhone 5", "iPhone5,1", true, false, false, 2048, 1536, 264.0f, 0},
        {"an iPhone 4 with the check off", "iPhone3,1", false, false, false, 2048, 1536, 264.0f, 0},
        {"a 4-inch phone", "iPhone5,1", false, true, false, 1136, 640, 326.0f, 1},
        {"a 9.7-inch tablet", "iPad4,1", false, true, false, 2048, 1536, 264.0f, 0},
        {"a small phone on a listed platform", "iPhone5,1", false, true, true, 1136, 640, 326.0f, 2},
        {"an old phone is switched once and no more", "iPhone3,1", true, true, true, 1136, 640, 326.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetVorlaHardwareModelForTests(c.model);
        // The 1136 x 640 diagonal is about 1304 pixels, and 1304 / 326 is 4.0 inches, under the
        // 6.3 cutoff. For 2048 x 1536 it is 2560 / 264, or 9.7 inches, which is over it.
        UseScreen(c.width, c.height);
        GameTesting::HarnessScreen::dpi = c.dpi;
        Rig rig = NewRig();
        rig.toggle->CheckOldDevice = c.checkOld;
        rig.toggle->CheckSmallDevice = c.checkSmall;
        rig.toggle->CheckPlatform = c.listPlatform;
        // The list always holds the platform the test runs on, so CheckPlatform alone decides
        // whether the platform check applies.
        rig.toggle->Platforms = ArrayOf<VorlaEngine::RuntimePlatform>({VorlaEngine::Application::get_platform()},
                                                                      Managed::ClassOf<VorlaEngine::RuntimePlatform>());
        // Called by hand once the fields and the device are set, as its outcome depends on both.
        // The small listed phone is switched twice, by size and by platform; the old phone only
        // once, although all three checks are on.
        rig.toggle->Awake();
        EXPECT_EQ(g_Heard.size(), c.sets);
        // An empty list has no front element to read, so the order is checked only where a message
        // is due.
        if (c.sets > 0)
        {
            EXPECT_EQ(g_Heard.front(), "before") << "the message goes out before the lists";
        }
        // Acting twice ends in the same state as acting once, so these four checks ask only
        // whether sets is zero.
        EXPECT_EQ(rig.off->get_enabled(), c.sets == 0);
        EXPECT_EQ(rig.on->get_enabled(), c.sets > 0);
        EXPECT_EQ(rig.hidden->get_activeInHierarchy(), c.sets == 0);
        EXPECT_EQ(rig.shown->get_activeInHierarchy(), c.sets > 0);
    }

    // Not a mobile device: the screen is never measured.
    SetMobile(false);
    // The screen is still the 4-inch one of the last case, which counted as small on a mobile
    // device. Silence here therefore comes from the mobile flag.
    Rig rig = NewRig();
    rig.toggle->CheckSmallDevice = true;
    rig.toggle->Awake();
    EXPECT_TRUE(g_Heard.empty());
    // Switched off, nothing is checked at all.
    SetVorlaHardwareModelForTests("iPhone3,1");
    // The same rig is woken again. The list needs no clearing first, since the check before found
    // it empty.
    rig.toggle->Enabled = false;
    rig.toggle->CheckOldDevice = true;
    rig.toggle->Awake();
    EXPECT_TRUE(g_Heard.empty());
}

TEST_F(QualityComponents, ATextureSwapWithoutChoicesStopsAndEachInstanceKeepsItsOwnPick)
{
    GameObject* bare = NewObject("Bare");
    auto* bareRenderer = bare->AddComponent<VorlaEngine::SpriteRenderer>();
    auto* none = bare->AddComponent<Game::Scene::SpriteTextureSwap>();
    // With NewTexture left unset, the component switches itself off and never makes a property
    // block.
    RunFrames(2);
    EXPECT_FALSE(none->get_enabled());
    EXPECT_EQ(none->block, nullptr) << "the texture was left alone";
    (void)bareRenderer;

    auto* textures = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 3));
    for (int32_t i = 0; i < 3; ++i)
    {
        (*textures)[i] = NewTexture(4, 4, ("Skin" + std::to_string(i)).c_str());
    }
    std::vector<Game::Scene::SpriteTextureSwap*> swaps;
    // Twelve objects share one array of three textures. The choices are assigned before any frame
    // runs, so the first frame already finds them.
    for (int32_t i = 0; i < 12; ++i)
    {
        GameObject* object = NewObject("Critter");
        object->AddComponent<VorlaEngine::SpriteRenderer>();
        auto* swap = object->AddComponent<Game::Scene::SpriteTextureSwap>();
        swap->NewTexture = textures;
        swaps.push_back(swap);
    }
    RunFrames(1);
    std::vector<VorlaEngine::MaterialPropertyBlock*> blocks;
    for (Game::Scene::SpriteTextureSwap* swap : swaps)
    {
        EXPECT_TRUE(swap->get_enabled());
        ASSERT_NE(swap->block, nullptr);
        EXPECT_NE(swap->SpriteRenderer, nullptr);
        // Remembers the block made in the first frame, to compare after three more.
        blocks.push_back(swap->block);
    }
    RunFrames(3);
    for (size_t i = 0; i < swaps.size(); ++i)
    {
        // Compares the block pointers: a component that picked again into a new block would show a
        // different one.
        EXPECT_EQ(swaps[i]->block, blocks[i]) << "one pick for the object's life";
    }
}

TEST_F(QualityComponents, ParticlesTakeTheirSortingLayerAndStencilsClearDepthOnly)
{
    GameObject* object = NewObject("Sparks");
    object->AddComponent<VorlaEngine::ParticleSystem>();
    // Only the particle system was added by hand; its renderer came along with it and is found
    // here through the base class.
    auto* renderer = object->GetComponent<VorlaEngine::Renderer>();
    ASSERT_NE(renderer, nullptr);
    auto* sort = object->AddComponent<Game::Scene::SortParticles>();
    EXPECT_EQ(Managed::ToUtf8(sort->LayerName), Game::Scene::SceneNames::kSortParticlesDefaultLayer);
    sort->LayerName = Managed::NewString(Game::Scene::SceneNames::kForegroundSortingLayer);
    // The layer name was changed after the component was added, so Awake is called by hand to
    // apply the new one.
    sort->Awake();
    // A sprite renderer given the same layer by name supplies the expected id. It must not be 0,
    // or two renderers that both stayed at 0 would compare equal and prove nothing.
    auto* reference = NewObject("Reference")->AddComponent<VorlaEngine::SpriteRenderer>();
    reference->set_sortingLayerName(Managed::NewString(Game::Scene::SceneNames::kForegroundSortingLayer));
    EXPECT_NE(reference->get_sortingLayerID(), 0) << "the scene's tag manager names the layer";
    EXPECT_EQ(renderer->get_sortingLayerID(), reference->get_sortingLayerID());

    auto& device = static_cast<TestGfxDevice&>(Device());
    auto* clear = NewObject("Stencils")->AddComponent<Game::Scene::ClearStencils>();
    // Emptied right before Update, so that the log holds only what this one call sends to the
    // device.
    device.ClearCallLog();
    clear->Update();
    std::vector<std::string> clears;
    for (const std::string& line : device.GetCallLog())
    {
        // True only for lines that begin with "Clear", since the search may match at position 0
        // and nowhere else.
        if (line.rfind("Clear", 0) == 0)
        {
            clears.push_back(line);
        }
    }
    // Depth and stencil (6), not colour, to depth 1 over black.
    EXPECT_EQ(clears, (std::vector<std::string>{"Clear 6 0 0 0 1 1 0"}));
}

TEST_F(QualityComponents, TheFontSizeIsCopiedOnlyUnderAnEnabledCanvasAndTheSourceHidden)
{
    GameObject* canvasObject = NewObject("Canvas");
    auto* canvas = canvasObject->AddComponent<VorlaEngine::Canvas>();
    GameObject* holder = NewObject("Match");
    // Must come before Start, which finds the canvas above the object in the hierarchy; the test
    // never assigns the Canvas field itself.
    holder->get_transform()->SetParent(canvasObject->get_transform(), false);
    auto* source = NewObject("Source")->AddComponent<VorlaEngine::UI::Text>();
    auto* destination = NewObject("Destination")->AddComponent<VorlaEngine::UI::Text>();
    // Two different sizes, so that a copy can be told from no copy.
    source->set_fontSize(31);
    destination->set_fontSize(12);
    auto* match = holder->AddComponent<Game::Scene::MatchFontSize>();
    match->SourceText = source;
    match->DestinationText = destination;
    match->Start();
    EXPECT_EQ(match->Canvas, canvas);

    // Under a disabled canvas Update does neither part of its work: the destination stays at 12
    // and the source stays visible.
    canvas->set_enabled(false);
    match->Update();
    EXPECT_EQ(destination->get_fontSize(), 12);
    EXPECT_TRUE(source->get_enabled());

    canvas->set_enabled(true);
    match->Update();
    EXPECT_EQ(destination->get_fontSize(), 31);
    EXPECT_FALSE(source->get_enabled());
    // The source was disabled by the first copy but is still read: its new size of 40 replaces 31
    // at the next Update.
    source->set_fontSize(40);
    match->Update();
    EXPECT_EQ(destination->get_fontSize(), 40) << "copied every frame";
}
} // namespace
} // namespace SceneCameraTesting
