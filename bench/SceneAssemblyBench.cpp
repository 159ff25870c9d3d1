// The scene generation's level build on the play fixture: a level of 2,000 objects (the authored
// campaign levels' objects, repeated, each level's copy beside the others) loaded with the load's one sort of the level
// container at the end of the build, against the same load with a sort of the container at every grab, in one run. Each
// iteration is a whole load (container, services, objects, weather, rules, pools, the frames of the load coroutine).
// The level's objects come through the factory, which parents them without a sort, and the build sorts the container
// once after them in either mode: the modes differ only in the sorts of the build's few other grabs. Aim: the deferred
// mode no slower, with the same sibling order.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "SceneBench.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Game::Scene::LevelLoader;

constexpr int32_t kObjects = 2000;

using SceneBench::Scene;

// Every object element of the authored campaign levels, repeated up to `count`, with the index of
// the level each came from.
struct DenseLevel
{
    std::string text;
    std::vector<int32_t> levelOf;
    int32_t levels = 0;
};

DenseLevel ManyObjectsLevel(int32_t count)
{
    DenseLevel dense;
    std::vector<std::string> objects;
    for (const auto& entry : std::filesystem::directory_iterator(VORLA_CAMPAIGN_DIR))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
        {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (text.find("<Level ") == std::string::npos)
        {
            continue;
        }
        size_t at = 0;
        while ((at = text.find("<LevelObject ", at)) != std::string::npos)
        {
            const size_t end = text.find("</LevelObject>", at);
            if (end == std::string::npos)
            {
                break;
            }
            objects.push_back(text.substr(at, end + 14 - at));
            dense.levelOf.push_back(dense.levels);
            at = end;
        }
        ++dense.levels;
    }
    std::string list;
    for (int32_t i = 0; i < count && !objects.empty(); ++i)
    {
        list += objects[size_t(i) % objects.size()];
    }
    dense.text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><RulesetType>Singleplayer</RulesetType><Name>Dense</Name>"
        "<LevelStyle>Desert</LevelStyle><ListAllObjects>" +
        list + "</ListAllObjects></Level>";
    return dense;
}

// Puts each authored level's copy of its objects beside the others: on top of one another, the
// copies' bodies start inside each other and the physics steps of the load's frames, not the load,
// take the time (their contacts grow with the square of the overlap).
void SpreadCopies(Game::Level& level, const DenseLevel& dense)
{
    constexpr float kCopyWidth = 1400.0f;
    const int32_t authored = int32_t(dense.levelOf.size());
    for (int32_t i = 0; i < level.ListAllObjects->Count() && authored > 0; ++i)
    {
        Game::LevelObject* object = (*level.ListAllObjects)[i];
        const int32_t copy = i / authored * dense.levels + dense.levelOf[size_t(i % authored)];
        const VorlaEngine::Vector2 position = object->get_Position();
        object->set_Position(VorlaEngine::Vector2(position.x + kCopyWidth * float(copy), position.y));
    }
}

struct Shared : SceneBench::Booted
{
    Game::Level* level = nullptr;
    std::vector<std::string> orders[2];
};

Shared& Get()
{
    static Shared shared = []
    {
        Shared made;
        SceneBench::Boot(made);
        const DenseLevel dense = ManyObjectsLevel(kObjects);
        made.level = Scene::Read(dense.text);
        if (made.level != nullptr)
        {
            SpreadCopies(*made.level, dense);
        }
        return made;
    }();
    return shared;
}

// The container's children as name and record id, which tells objects of one kind apart.
std::vector<std::string> SiblingOrder()
{
    std::vector<std::string> order;
    VorlaEngine::Transform* container = LevelLoader::Instance->LevelContainer;
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        VorlaEngine::Transform* child = container->GetChild(i);
        const auto* object = child->get_gameObject()->GetComponent<Game::Scene::LevelObject2>();
        const int32_t id = object != nullptr && object->Record != nullptr ? object->Record->UniqueID : -1;
        order.push_back(Managed::ToUtf8(child->get_name()) + "#" + std::to_string(id));
    }
    return order;
}

void BM_BuildLevel(benchmark::State& state, bool deferred)
{
    Shared& shared = Get();
    if (shared.level == nullptr || shared.level->ListAllObjects->Count() != kObjects)
    {
        state.SkipWithError("the dense level did not read");
        return;
    }
    LevelLoader::DeferSortDuringLoad = deferred;
    for (auto _ : state)
    {
        if (!shared.scene->Load(shared.level, 2000))
        {
            state.SkipWithError("the load did not end");
            return;
        }
    }
    shared.orders[deferred ? 0 : 1] = SiblingOrder();
    LevelLoader::DeferSortDuringLoad = true;
    state.counters["objects"] = double(LevelLoader::ListAllObjects->Count());
    const std::vector<std::string>& other = shared.orders[deferred ? 1 : 0];
    if (!other.empty())
    {
        state.counters["same_order"] = other == shared.orders[deferred ? 0 : 1] ? 1.0 : 0.0;
    }
}

BENCHMARK_CAPTURE(BM_BuildLevel, deferred_sort, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BuildLevel, sort_per_grab, false)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

// The scene and the engine go down in order before the process ends, as a test process's do.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Shared& shared = Get();
    shared.scene->Stop();
    shared.scene.reset();
    shared.boot.reset();
    return 0;
}
