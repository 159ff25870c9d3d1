// The level-object factory on the play fixture's scene, fed records two ways. The first byte picks:
// even, the rest is a level document read through the XML serializer's plain read (none of the level
// reader's checks) and every record of it goes through the factory; odd, records are built in code
// from the bytes (any kind tag, places, rotations and scales that may be NaN, infinite or huge, any
// colour and texture index, up to a million records). No record may crash the factory, nothing it
// makes may stand outside the level container, and every refused record writes exactly one line.
// With the first byte's second bit set the made objects stay and the level is stepped 120 fixed
// steps: critters and crates fall, land and walk, bubbles rise, fans blow and zappers cast; no
// physics object's pose may turn NaN, the counts of blowing fans and live zappers stay in bounds;
// saws, fires and blasts go off, no pool holds an idle instance twice and the fire count stays in range;
// a boss of any stored type, in 0..5 or not, has an attack once it has started.
// With its third bit set the made objects stay and the solid blocks' colliders are merged: every
// block's own collider ends up off or the block is named as skipped, the merge adds as many boxes as
// its scan gives, and for 64 blocks or fewer the fast scan's boxes equal the restarted scan's.
// With its fourth bit set the made objects stay for the aim prediction: every other made object with
// a 2D collider becomes an obstacle (of a kind from the bytes), the obstacle index is built, and each
// physics object is predicted with flick vectors from the bytes (zero, huge, NaN and infinite parts).
// The simulation must end, and every point it records must be finite.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PoolMarker.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/EdgeConsolidator.h"
#include "Game/Scene/Play/Fire2.h"
#include "Game/Scene/Play/Fan2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LevelSolidObject2.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Prediction.h"
#include "Game/Scene/Play/Quadtree2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Play/Zapper2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Game::Scene::LevelLoader;
using Game::Scene::LevelObject2;

constexpr int32_t kFrameBound = 600;
// 120 fixed steps of 0.02 s in frames of a 60th of a second.
constexpr int32_t kLiveFrames = 144;
// Live levels keep fewer objects, so a step stays quick.
constexpr int32_t kMaxLiveObjects = 400;
constexpr int32_t kMaxRecords = 1000000;

class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    void Load(const std::string& text) { LevelLoader::Instance->LoadTextAsset(MakeTextAsset("Fuzzed Level", text)); }

    bool RunToEnd() { return RunUntilLoaded(kFrameBound); }

    void Frame() { RunFrames(1); }
};

GameTesting::BootedGame* g_Boot = nullptr;
Scene* g_Scene = nullptr;

size_t RootObjects()
{
    std::vector<Object*> objects;
    FindObjectsOfClass(Vorla::GameObject::kClassID, &objects, true);
    size_t roots = 0;
    for (Object* object : objects)
    {
        auto* gameObject = static_cast<Vorla::GameObject*>(object);
        auto* transform = dynamic_cast<Transform*>(gameObject->GetTransform());
        if (gameObject->IsActive() && transform != nullptr && transform->GetParent() == nullptr)
        {
            ++roots;
        }
    }
    return roots;
}

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "SceneLevelObjectsFuzz: %s\n", what);
        std::abort();
    }
}

// No idle instance of the blast and fire pools stands in its queue twice.
void CheckPools()
{
    using Game::Scene::LevelPrefabs;
    if (LevelPrefabs::Instance == nullptr || LevelPrefabs::PoolDictionary == nullptr)
    {
        return;
    }
    for (VorlaEngine::GameObject* prefab :
         {LevelPrefabs::Instance->Explosion, LevelPrefabs::Instance->ExplosionNonLethal,
          LevelPrefabs::Instance->FireNew})
    {
        Game::Scene::PoolMarker** pool = LevelPrefabs::PoolDictionary->Find(prefab);
        if (pool == nullptr || (*pool)->Instances == nullptr)
        {
            continue;
        }
        Managed::List<VorlaEngine::Component*>* idle = (*pool)->Instances;
        for (int32_t i = 0; i < idle->Count(); ++i)
        {
            for (int32_t j = i + 1; j < idle->Count(); ++j)
            {
                Check((*idle)[i] != (*idle)[j], "a pool holds an idle instance twice");
            }
        }
    }
}

int32_t Count(const std::string& log, const char* text)
{
    int32_t n = 0;
    const size_t length = std::strlen(text);
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + length))
    {
        ++n;
    }
    return n;
}

// Reads the input front to back; past its end it reads zeros.
struct Bytes
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint32_t Next(size_t count)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
        {
            value = (value << 8) | (at < size ? data[at++] : 0u);
        }
        return value;
    }

    // Mostly plain values, sometimes the troublesome ones.
    float Number()
    {
        switch (Next(1) % 8)
        {
            case 0:
                return std::numeric_limits<float>::quiet_NaN();
            case 1:
                return std::numeric_limits<float>::infinity();
            case 2:
                return -std::numeric_limits<float>::infinity();
            case 3:
                return (Next(1) & 1) ? 3.0e38f : -3.0e38f;
            case 4:
            {
                const uint32_t bits = Next(4);
                float value = 0.0f;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            default:
                return float(int32_t(Next(2)) - 32768) / 16.0f;
        }
    }
};

// The kinds a record may be made as, by the class each kind tag names.
std::vector<Managed::Class*> RecordClasses()
{
    std::vector<Managed::Class*> classes;
    for (const char* name : {"Spikes",
                             "Target",
                             "PhysObject",
                             "LevelBreakableObject",
                             "LevelSolidObject",
                             "UtilityBox",
                             "LightSource",
                             "Spring",
                             "InfoPoint",
                             "Fan",
                             "Livewire",
                             "Oildrum",
                             "Buzzsaw",
                             "BubbleMaker",
                             "Critter",
                             "Glass",
                             "Ammo",
                             "Bullseye",
                             "FireStarter",
                             "Bomb",
                             "LevelColoredObject",
                             "Elevator",
                             "ButtonLight",
                             "Button",
                             "AmmoCreator",
                             "StopBlock",
                             "ElevatorRope",
                             "ElevatorDoor",
                             "WaterPipe",
                             "Powerup",
                             "Zapper",
                             "BossBot",
                             "StopSign",
                             "puWaterBalloon",
                             "puBomb",
                             "BossBotShield"})
    {
        if (Managed::Class* klass = Managed::FindClassInAnyImage("Game", name))
        {
            classes.push_back(klass);
        }
    }
    return classes;
}

Managed::List<Game::LevelObject*>* BuiltRecords(Bytes& bytes)
{
    static const std::vector<Managed::Class*> classes = RecordClasses();
    auto* list = Managed::NewList<Game::LevelObject*>();
    const int32_t count = int32_t(bytes.Next(3) % uint32_t(kMaxRecords + 1));
    for (int32_t i = 0; i < count && !classes.empty(); ++i)
    {
        Game::LevelObject* record = Game::NewLevelObject(classes[bytes.Next(1) % classes.size()]);
        record->IsModern = (bytes.Next(1) & 1) != 0;
        record->BoundingRect = VorlaEngine::Rect(bytes.Number(), bytes.Number(), bytes.Number(), bytes.Number());
        record->position = VorlaEngine::Vector2(bytes.Number(), bytes.Number());
        record->origin = VorlaEngine::Vector2(bytes.Number(), bytes.Number());
        record->Rotation = bytes.Number();
        record->Scale = bytes.Number();
        record->ScaleLevelEditor = bytes.Number();
        record->HP = bytes.Number();
        record->Colorable = (bytes.Next(1) & 1) != 0;
        record->ColorIndex = int32_t(bytes.Next(4));
        record->TextureID = int32_t(bytes.Next(4));
        if (record->Kind == Game::LevelObjectKind::BossBot)
        {
            // Mostly the six types, sometimes a value no attack has.
            static_cast<Game::BossBot*>(record)->BossType = static_cast<Game::BossBotType>(int32_t(bytes.Next(1)) - 8);
        }
        list->Add(record);
        if (bytes.at >= bytes.size && i > 64)
        {
            // The input is spent: the rest would be copies of one zero record.
            break;
        }
    }
    return list;
}

bool SameBoxes(const std::vector<VorlaEngine::Bounds>& a, const std::vector<VorlaEngine::Bounds>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// Merges the colliders of the kept solid blocks, as the loader does after a build.
void CheckConsolidation(const std::vector<LevelObject2*>& kept)
{
    using Game::Scene::EdgeConsolidator;
    std::vector<Game::Scene::LevelSolidObject2*> blocks;
    std::vector<VorlaEngine::Bounds> boxes;
    for (LevelObject2* made : kept)
    {
        if (!Managed::IsInstanceOf(made->AsObject(), Managed::ClassOf<Game::Scene::LevelSolidObject2>()))
        {
            continue;
        }
        auto* block = static_cast<Game::Scene::LevelSolidObject2*>(made);
        blocks.push_back(block);
        if (auto* box = block->GetComponent<VorlaEngine::BoxCollider2D>())
        {
            boxes.push_back(box->get_bounds());
        }
    }
    std::vector<VorlaEngine::Bounds> fast = boxes;
    EdgeConsolidator::MergeBoxes(fast);
    if (blocks.size() <= 64)
    {
        std::vector<VorlaEngine::Bounds> reference = boxes;
        EdgeConsolidator::MergeByRestart(reference);
        Check(SameBoxes(fast, reference), "the fast scan's boxes differ from the restarted scan's");
    }
    auto* object =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(object, Managed::NewString("Merged"));
    object->get_transform()->SetParent(LevelLoader::Instance->LevelContainer);
    const std::string log = CaptureReports(
        [&]
        {
            object->AddComponent<EdgeConsolidator>();
            g_Scene->Frame();
        });
    Managed::ArrayOf<VorlaEngine::BoxCollider2D*>* added = object->GetComponents<VorlaEngine::BoxCollider2D>();
    Check(added != nullptr && size_t(added->Length()) == fast.size(), "the merge added another number of boxes");
    for (Game::Scene::LevelSolidObject2* block : blocks)
    {
        if (auto* box = block->GetComponent<VorlaEngine::BoxCollider2D>())
        {
            Check(!box->get_enabled(), "a block's own collider stayed on");
        }
        else
        {
            const std::string line = std::string(Game::Scene::SceneNames::kConsolidationSkipLog) +
                                     Managed::ToUtf8(block->get_gameObject()->get_name());
            Check(log.find(line) != std::string::npos, "a block without a box was not named");
        }
    }
    VorlaEngine::Object::Destroy(object);
}

// The aim prediction over the made objects: the others become its obstacles.
void Predict(const std::vector<LevelObject2*>& made, Bytes& bytes)
{
    using Game::Scene::PredictionObstacle;
    using Game::Scene::PredictionType;
    std::vector<Game::Scene::PhysObject2*> flung;
    std::vector<PredictionObstacle*> added;
    for (LevelObject2* object : made)
    {
        if (!VorlaEngine::Object::op_Implicit(object))
        {
            continue;
        }
        if (Managed::IsInstanceOf(object->AsObject(), Managed::ClassOf<Game::Scene::PhysObject2>()))
        {
            flung.push_back(reinterpret_cast<Game::Scene::PhysObject2*>(object));
            continue;
        }
        if (object->GetComponent<VorlaEngine::Collider2D>() == nullptr ||
            object->GetComponent<PredictionObstacle>() != nullptr)
        {
            continue;
        }
        auto* obstacle = object->get_gameObject()->AddComponent<PredictionObstacle>();
        obstacle->Type = PredictionType(bytes.Next(1) % 3);
        obstacle->Instakill = (bytes.Next(1) & 1) != 0;
        obstacle->ManualBounce = bytes.Number();
        obstacle->Awake();
        added.push_back(obstacle);
    }
    Game::Scene::Prediction* prediction = Game::Scene::Prediction::Instance;
    Check(prediction != nullptr, "no prediction in the scene");
    prediction->Quadtree = Game::Scene::Quadtree2::New(2);
    for (Game::Scene::PhysObject2* po : flung)
    {
        const VorlaEngine::Vector2 velocity(bytes.Number(), bytes.Number());
        const int32_t ticks = int32_t(bytes.Next(1) % 65);
        Managed::ArrayOf<VorlaEngine::Vector4>* points = nullptr;
        Game::Scene::Prediction::Predict(po, velocity, 2.0f, ticks, points);
        Check(points != nullptr && points->Length() == ticks, "the prediction's points are not a fresh array");
        for (int32_t k = 0; k < points->Length(); ++k)
        {
            const VorlaEngine::Vector4 p = (*points)[k];
            Check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.w == 0.0f,
                  "a predicted point is not finite");
        }
    }
    for (PredictionObstacle* obstacle : added)
    {
        VorlaEngine::Object::DestroyImmediate(obstacle);
    }
    prediction->Quadtree = nullptr;
}

Managed::List<Game::LevelObject*>* ReadRecords(const uint8_t* data, size_t size)
{
    try
    {
        auto* level = reinterpret_cast<Game::Level*>(Managed::XmlDeserialize(
            Managed::ClassOf<Game::Level>(), std::string_view(reinterpret_cast<const char*>(data), size)));
        return level != nullptr ? level->ListAllObjects : nullptr;
    }
    catch (const Managed::ManagedException&)
    {
        return nullptr;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Boot = new GameTesting::BootedGame();
    g_Scene = new Scene();
    g_Scene->Start();
    std::atexit(
        []
        {
            g_Scene->Stop();
            delete g_Scene;
            delete g_Boot;
        });
    // A level in play, so the container and the object registry stand as the factory needs them.
    g_Scene->Load("<Level><ListAllObjects /></Level>");
    g_Scene->RunToEnd();
    if (!VorlaEngine::Object::op_Implicit(Game::Scene::Prediction::Instance))
    {
        auto* object =
            reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
        VorlaEngine::GameObject::Construct(object, Managed::NewString("Prediction"));
        object->AddComponent<Game::Scene::Prediction>();
        g_Scene->Frame();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 256 * 1024)
    {
        return 0;
    }
    Check(LevelLoader::Instance != nullptr && LevelLoader::Instance->LevelContainer != nullptr,
          "the scene has no level container");
    Managed::List<Game::LevelObject*>* records = nullptr;
    if ((data[0] & 1) == 0)
    {
        records = ReadRecords(data + 1, size - 1);
    }
    else
    {
        Bytes bytes{data + 1, size - 1};
        records = BuiltRecords(bytes);
    }
    const size_t before = RootObjects();
    const bool live = (data[0] & 2) != 0;
    const bool consolidate = (data[0] & 4) != 0;
    const bool predict = (data[0] & 8) != 0;
    std::vector<LevelObject2*> kept;
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    for (int32_t i = 0; records != nullptr && i < records->Count(); ++i)
    {
        Game::LevelObject* record = (*records)[i];
        if (record == nullptr)
        {
            continue;
        }
        LevelObject2* made = nullptr;
        bool raised = false;
        const std::string log = CaptureReports(
            [&]
            {
                try
                {
                    made = LevelObject2::InstantiateMobile(record);
                }
                catch (const Managed::ManagedException&)
                {
                    raised = true;
                }
            });
        Check(!raised, "the factory raised on a record");
        const int32_t refusals =
            Count(log, Game::Scene::SceneNames::kNoPrefabLog) + Count(log, Game::Scene::SceneNames::kNoLevelObjectLog);
        if (made == nullptr)
        {
            Check(refusals == 1, "a refused record did not write exactly one line");
        }
        else
        {
            Check(refusals == 0, "a made object wrote a refusal");
            Check(made->get_transform()->get_parent() == container, "a made object stands outside the container");
            if ((live || consolidate || predict) && int32_t(kept.size()) < kMaxLiveObjects)
            {
                kept.push_back(made);
            }
            else
            {
                VorlaEngine::Object::Destroy(made->get_gameObject());
            }
        }
    }
    if (consolidate && !kept.empty())
    {
        CheckConsolidation(kept);
    }
    if (predict && !kept.empty())
    {
        Bytes flicks{data + 1, size - 1};
        CaptureReports([&] { Predict(kept, flicks); });
    }
    if (!kept.empty())
    {
        for (int32_t frame = 0; frame < kLiveFrames && live; ++frame)
        {
            CaptureReports([] { g_Scene->Frame(); });
            Check(Game::Scene::Zapper2::Active >= 0, "the zappers' count fell below 0");
            Check(Game::Scene::Fan2::ActiveFans >= 0 && Game::Scene::Fan2::ActiveFans <= 999,
                  "the fans' count left its bounds");
        }
        for (LevelObject2* made : kept)
        {
            if (!VorlaEngine::Object::op_Implicit(made))
            {
                continue;
            }
            if (Managed::IsInstanceOf(made->AsObject(), Managed::ClassOf<Game::Scene::PhysObject2>()))
            {
                const VorlaEngine::Vector3 at = made->get_transform()->get_position();
                Check(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z),
                      "a physics object's pose turned NaN");
            }
            auto* boss = live ? made->GetComponent<Game::Scene::HateBot2>() : nullptr;
            if (boss != nullptr && boss->get_gameObject()->get_activeInHierarchy())
            {
                Check(boss->Attack != nullptr, "a started boss has no attack");
            }
            VorlaEngine::Object::Destroy(made->get_gameObject());
        }
        CheckPools();
        Check(Game::Scene::Fire2::Active >= 0.0f && Game::Scene::Fire2::Active <= Game::Scene::Fire2::kMaxActive,
              "the fire count left its range");
    }
    g_Scene->Frame();
    Check(RootObjects() <= before, "the factory left objects outside the level container");
    LevelLoader::ListAllObjects->Clear();
    return 0;
}
