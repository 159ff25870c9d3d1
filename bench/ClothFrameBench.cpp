// The engine's cloth frame against Bullet's soft body. The sheet: a 32 x 32 vertex mesh 0.1 m apart on
// a SkinnedMeshRenderer with a Cloth, one edge pinned by its coefficients. Each of 300 frames of
// 1/60 s on a stepped clock: the cloth's late update, the skinned input (the rest pose copied into a
// vertex buffer of positions and normals, as the renderer's skinning leaves it, then the constraints
// and the target pose), the physics manager's cloth frame (the cloth scene's step, the write-back
// into that buffer with recomputed normals, the upload). The peer is a btSoftBody patch of the same
// size with the same pinned edge stepped with stepSimulation(1/60, 0), each node's position and
// normal copied into a vertex buffer of the same layout. A third run times the kit's step alone on
// the same component, to give the engine's share of the frame. Both sides are built fresh for each
// run (not timed) and run alternately in one process. Aims: within 1.8x, and an engine share of at
// most 25 %. Figures worth keeping come from the release preset.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics3D/Components/Cloth.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Physics3D/bench/Physics3DBenchScenes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cfloat>
#include <cstring>
#include <vector>

namespace
{
using namespace Physics3DBench;

constexpr int kSide = 32;
constexpr float kSpacing = 0.1f;
constexpr int kFrames = 300;
constexpr double kFrame = 1.0 / 60.0;

struct Vertex
{
    Vector3f position;
    Vector3f normal;
};

double g_Clock = 0.0;

double SteppedClock(void*)
{
    return g_Clock;
}

std::vector<Vertex> RestPose()
{
    std::vector<Vertex> vertices;
    for (int z = 0; z < kSide; ++z)
    {
        for (int x = 0; x < kSide; ++x)
        {
            vertices.push_back({Vector3f(float(x) * kSpacing, 0, float(z) * kSpacing), Vector3f(0, 1, 0)});
        }
    }
    return vertices;
}

Mesh& SheetMesh()
{
    static Mesh* mesh = []
    {
        std::vector<Vector3f> positions;
        for (const Vertex& v : RestPose())
        {
            positions.push_back(v.position);
        }
        std::vector<uint16_t> indices;
        for (int z = 0; z + 1 < kSide; ++z)
        {
            for (int x = 0; x + 1 < kSide; ++x)
            {
                const auto i = uint16_t(z * kSide + x);
                indices.insert(indices.end(), {i, uint16_t(i + kSide), uint16_t(i + 1), uint16_t(i + 1),
                                               uint16_t(i + kSide), uint16_t(i + kSide + 1)});
            }
        }
        auto* made = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        made->SetVertices(positions.data(), uint32_t(positions.size()));
        made->SetSubMeshCount(1, false);
        made->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, kSetIndices16Bit);
        return made;
    }();
    return *mesh;
}

TimeManager& StartClock()
{
    StartEngine();
    static TimeManager* time = []
    {
        auto* manager = GetTimeManager();
        manager->SetClock(&SteppedClock, nullptr);
        manager->ResetTime(true);
        return manager;
    }();
    return *time;
}

class EngineSheet
{
public:
    EngineSheet()
        : m_Object(CreateGameObjectWithComponents("sheet", "Transform", nullptr))
    {
        auto* renderer =
            static_cast<SkinnedMeshRenderer*>(AddComponentByName(m_Object, "SkinnedMeshRenderer", nullptr));
        renderer->SetMesh(PPtr<Mesh>(SheetMesh().GetInstanceID()));
        m_Cloth = static_cast<Vorla::Cloth*>(AddComponentByName(m_Object, "Cloth", nullptr));
        dynamic_array<ClothConstrainCoefficients>& coefficients = m_Cloth->GetCoefficients();
        coefficients.resize_initialized(kSide * kSide, ClothConstrainCoefficients());
        for (int x = 0; x < kSide; ++x)
        {
            coefficients[size_t(x)].maxDistance = 0.0f;
        }
        m_Cloth->SetSolverFrequency(60);
        m_Cloth->SetUpCloth();
        m_Cloth->SetBlend(1.0f, 1.0f, 0.1f);
    }

    ~EngineSheet() { DestroyGameObject(m_Object); }

    EngineSheet(const EngineSheet&) = delete;
    EngineSheet& operator=(const EngineSheet&) = delete;

    Vorla::Cloth& Cloth() { return *m_Cloth; }

private:
    Vorla::GameObject& m_Object;
    Vorla::Cloth* m_Cloth = nullptr;
};

void NextFrame(TimeManager& time)
{
    g_Clock += kFrame;
    time.UpdateTime();
}

double RunEngine(PhysicsManager& manager, TimeManager& time, std::vector<Vertex>& buffer)
{
    const std::vector<Vertex> rest = RestPose();
    EngineSheet sheet;
    Vorla::Cloth& cloth = sheet.Cloth();
    const double start = Seconds();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        NextFrame(time);
        cloth.LateUpdate();
        std::memcpy(buffer.data(), rest.data(), rest.size() * sizeof(Vertex));
        cloth.SetSkinnedVertices(&buffer[0].position, &buffer[0].normal, int32_t(sizeof(Vertex)));
        manager.StepClothScene();
        manager.FinishClothFrame();
    }
    return Seconds() - start;
}

// The kit's step alone, on a cloth set up the same way.
double RunKitStep(PhysicsManager& manager, TimeManager& time)
{
    EngineSheet sheet;
    VorlaPhys::Scene* scene = manager.GetClothScene();
    const double start = Seconds();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        NextFrame(time);
        scene->simulate(float(kFrame));
        scene->fetchResults(true);
    }
    return Seconds() - start;
}

double RunRaw(std::vector<Vertex>& buffer)
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_sparsesdf.Initialize();
    const btScalar extent = (kSide - 1) * kSpacing;
    btSoftBody* sheet =
        btSoftBodyHelpers::CreatePatch(info, btVector3(0, 0, 0), btVector3(extent, 0, 0), btVector3(0, 0, extent),
                                       btVector3(extent, 0, extent), kSide, kSide, 0, true);
    for (int x = 0; x < kSide; ++x)
    {
        sheet->setMass(x, 0);
    }
    sheet->generateBendingConstraints(2);
    sheet->m_cfg.piterations = 1;
    sheet->m_cfg.collisions = 0;
    world.addSoftBody(sheet);
    const double start = Seconds();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        world.stepSimulation(btScalar(kFrame), 0);
        for (int i = 0; i < sheet->m_nodes.size() && size_t(i) < buffer.size(); ++i)
        {
            const btSoftBody::Node& node = sheet->m_nodes[i];
            buffer[size_t(i)].position = Vector3f(node.m_x.x(), node.m_x.y(), node.m_x.z());
            buffer[size_t(i)].normal = Vector3f(node.m_n.x(), node.m_n.y(), node.m_n.z());
        }
    }
    const double elapsed = Seconds() - start;
    world.removeSoftBody(sheet);
    delete sheet;
    return elapsed;
}

void BM_ClothFrame(benchmark::State& state)
{
    PhysicsManager& manager = StartEngine();
    TimeManager& time = StartClock();
    if (GetPhysicsModule() == nullptr)
    {
        CreatePhysicsModule();
    }
    std::vector<Vertex> engineBuffer(kSide * kSide);
    std::vector<Vertex> rawBuffer(kSide * kSide);
    double engine = 0.0;
    double kitStep = 0.0;
    double raw = 0.0;
    int round = 0;
    for (auto _ : state)
    {
        if (round % 2 == 0)
        {
            engine += RunEngine(manager, time, engineBuffer);
            raw += RunRaw(rawBuffer);
        }
        else
        {
            raw += RunRaw(rawBuffer);
            engine += RunEngine(manager, time, engineBuffer);
        }
        kitStep += RunKitStep(manager, time);
        ++round;
    }
    const double rounds = double(round);
    state.counters["engine_ms"] = 1e3 * engine / rounds;
    state.counters["raw_ms"] = 1e3 * raw / rounds;
    state.counters["kit_step_ms"] = 1e3 * kitStep / rounds;
    state.counters["ratio"] = engine / raw;
    state.counters["engine_share"] = engine > 0.0 ? (engine - kitStep) / engine : 0.0;
}
} // namespace

BENCHMARK(BM_ClothFrame)->Unit(benchmark::kMillisecond)->Iterations(6);

BENCHMARK_MAIN();
