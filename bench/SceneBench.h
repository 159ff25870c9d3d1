// The play fixture's scene as the game benches drive it outside a test run: one booted game and one
// fixture for the whole process, an empty level loaded into it, and plain game objects made in the
// level's container.
#pragma once

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Physics/VorlaPhysKit.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

#include <memory>
#include <string>

namespace SceneBench
{
class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    bool Load(Game::Level* level, int32_t maxFrames = 900) { return LoadRecord(level, maxFrames); }

    bool Load(const std::string& name, const std::string& text) { return LoadText(name, text); }

    static Game::Level* Read(const std::string& text) { return ReadLevel(text); }

    void Frames(int32_t count) { RunFrames(count); }

    void Frame() { RunFrames(1); }
};

// The booted game and its fixture; `ready` says whether the bench's level loaded.
struct Booted
{
    std::unique_ptr<GameTesting::BootedGame> boot;
    std::unique_ptr<Scene> scene;
    bool ready = false;
};

// Boots the game with the 3D physics kit in its slot, as the player and the scene tests have it, and
// starts the fixture, without a level.
inline void Boot(Booted& made)
{
    VorlaPhys::InstallVorlaPhys();
    made.boot = std::make_unique<GameTesting::BootedGame>();
    made.scene = std::make_unique<Scene>();
    made.scene->Start();
}

// Boots the game and loads a level with no objects.
inline bool BootWithEmptyLevel(Booted& made)
{
    Boot(made);
    made.ready = made.scene->Load(Scene::Read("<Level><ListAllObjects /></Level>"));
    return made.ready;
}

// A game object at (x, y) on `layer`, in the level's container.
inline VorlaEngine::GameObject* NewObject(const char* name, float x, float y, int32_t layer = 0)
{
    auto* object =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(object, Managed::NewString(name));
    object->set_layer(layer);
    object->get_transform()->set_position(VorlaEngine::Vector3(x, y, 0.0f));
    Game::Scene::LevelLoader::Grab(object);
    return object;
}
} // namespace SceneBench
