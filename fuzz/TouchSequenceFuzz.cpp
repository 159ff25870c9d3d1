// Finger sequences through the touch controller on the play fixture's scene: every frame the bytes
// give the touch list whole (up to five fingers, any ids and phases, in any order, fingers appearing
// and vanishing without an end), the controller's touch update runs over a small stage of physics
// objects, a handicap zone and a solid, and afterwards each finger record is free or follows a finger
// on the screen. No sequence may raise an error out of the update.
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Play/HandicapZone.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/Touch.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Platform/InputTouchSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr size_t kMaxFingers = 5;
// A frame with no fingers costs one byte, so without this cap a long run of zero bytes would step
// the scene once for each byte.
constexpr int32_t kMaxFrames = 400;

// The test rewrites the list before each frame, and the installed source reads it in place. The
// index is a position in the list, not a finger id, and one out of range returns false and leaves
// the record as it was.
class ListedTouches final : public InputTouchSource
{
public:
    int32_t GetTouchCount() const override { return int32_t(list.size()); }

    bool GetTouch(int32_t index, TouchRecord& touch) const override
    {
        if (index < 0 || index >= int32_t(list.size()))
        {
            return false;
        }
        touch = list[size_t(index)];
        return true;
    }

    std::vector<TouchRecord> list;
};

// Drives the fixture without a test runner: the empty TestBody lets the class be instantiated, and
// Start and Stop open its set-up and tear-down to the fuzzer's entry points.
class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    void Frame() { RunFrames(1); }

    Input2* Controller() const { return m_Scene.input; }
};

GameTesting::BootedGame* g_Boot = nullptr;
Scene* g_Scene = nullptr;
ListedTouches g_Touches;
InputTouchSource* g_PreviousTouches = nullptr;

GameObject* NewObject(const char* name, float x, float y, float w, float h, int32_t layer)
{
    // The managed allocation only provides the memory, so Construct must follow before any other
    // call on the object.
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    object->set_layer(layer);
    object->get_transform()->set_position(Vector3(x, y, 0.0f));
    object->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(w, h));
    return object;
}

PhysObject2* Body(float x, float y, bool grounded)
{
    GameObject* object = NewObject("Body", x, y, 60.0f, 60.0f, 0);
    object->AddComponent<VorlaEngine::SpriteRenderer>();
    auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>();
    // Bodies stay in the scene from one input to the next, and gravity would keep pulling them
    // away from where they were placed.
    body->set_gravityScale(0.0f);
    auto* po = object->AddComponent<PhysObject2>();
    po->Rigidbody = body;
    po->BoxCollider = object->GetComponent<VorlaEngine::BoxCollider2D>();
    po->Collider = po->BoxCollider;
    po->IsGrounded = grounded;
    return po;
}

// Aborting makes the fuzzer stop and keep the input that broke the rule.
void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "TouchSequenceFuzz: %s\n", what);
        std::abort();
    }
}

// -1 marks a free record. With two touches on the screen, -1, 0 and 1 pass, while 2 or -2 fails.
bool Follows(const Touch* record)
{
    return record->Index == -1 || (record->Index >= 0 && record->Index < VorlaEngine::Input::get_touchCount());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Boot = new GameTesting::BootedGame();
    // Set before the scene starts, so that its set-up already finds the mobile preference.
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 1);
    g_Scene = new Scene();
    g_Scene->Start();
    g_PreviousTouches = &GetInputTouchSource();
    SetInputTouchSource(&g_Touches);
    // Exit handlers run in reverse order of registration, so this one runs before g_Touches is
    // destroyed. The previous source goes back first, then the scene is stopped and deleted while
    // the booted game still exists.
    std::atexit(
        []
        {
            SetInputTouchSource(g_PreviousTouches);
            g_Scene->Stop();
            delete g_Scene;
            delete g_Boot;
        });
    NewObject("Target", 0.0f, -500.0f, 1.0f, 1.0f, 2)->AddComponent<Target2>();
    Body(300.0f, 300.0f, true);
    Body(700.0f, 300.0f, false);
    PhysObject2* zoned = Body(1000.0f, 300.0f, true);
    // The zone spans 900 to 1100 across and so encloses its body, which spans 970 to 1030.
    NewObject("Zone", 1000.0f, 300.0f, 200.0f, 200.0f, 25)->AddComponent<HandicapZone>()->po2 = zoned;
    // Same layer as the zone but no HandicapZone on it, so a lookup by layer can meet an object
    // without the component.
    NewObject("Bare zone", 500.0f, 500.0f, 100.0f, 100.0f, 25);
    // Stands between the first two bodies, 390 to 410 across and 100 to 500 high.
    NewObject("Solid", 400.0f, 300.0f, 20.0f, 400.0f, 16);
    Input2* input = g_Scene->Controller();
    // Bit 0 is layer 0, where Body puts its objects; the zones on 25 and the solid on 16 stay
    // outside the mask.
    input->PhysObjectMask.set_value(1);
    // The controller's update runs here, where an error reaches the check.
    input->set_enabled(false);
    g_Scene->Frame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input2* input = g_Scene->Controller();
    if (input->TouchGrab == nullptr)
    {
        input->TouchGrab = Touch::New();
        input->TouchAim = Touch::New();
    }
    size_t at = 0;
    for (int32_t frame = 0; frame < kMaxFrames && at < size; ++frame)
    {
        // The remainder by 6 gives 0 to 5 fingers: a byte of 17 asks for five.
        const size_t count = size_t(data[at++]) % (kMaxFingers + 1);
        g_Touches.list.clear();
        // A finger needs four whole bytes. If three are asked for and six bytes remain, one finger
        // is read and the two left over become the counts of two further frames without fingers.
        for (size_t f = 0; f < count && at + 4 <= size; ++f, at += 4)
        {
            TouchRecord touch{};
            // Eight ids for up to five fingers make duplicates within a frame and reuse across
            // frames frequent.
            touch.fingerId = data[at] % 8;
            touch.phase = data[at + 1] % 5;
            // Positions run from 0 to 1275 across and 0 to 714 up.
            touch.position = Vector2f(float(data[at + 2]) * 5.0f, float(data[at + 3]) * 2.8f);
            g_Touches.list.push_back(touch);
        }
        g_Scene->Frame();
        try
        {
            input->updateMobile();
        }
        catch (const std::exception&)
        {
            Check(false, "the touch update raised an error");
        }
        catch (...)
        {
            Check(false, "the touch update raised an error");
        }
        Check(Follows(input->TouchGrab), "the grab record follows no finger on the screen");
        Check(Follows(input->TouchAim), "the aim record follows no finger on the screen");
    }
    // The controller and its records outlive this input, so a last frame and update with no
    // touches come before the next one.
    g_Touches.list.clear();
    g_Scene->Frame();
    input->updateMobile();
    return 0;
}
