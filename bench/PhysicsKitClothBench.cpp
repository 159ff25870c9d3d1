// The kit's cloth against Bullet's soft body. The sheet: 32 x 32 particles 0.1 m apart, one edge
// pinned, stretch and bending constraints over its edges. The kit steps it 300 times by 1/60 s
// through the cloth scene's simulate and a blocking fetch at solver frequency 60 (one iteration a
// step), the scene's task run at once on the calling thread, then reads the particles through a
// lock. The peer is a btSoftBody patch of the same size with the same pinned edge, its structural
// links and bending links of distance 2, one position iteration, in a btSoftRigidDynamicsWorld
// stepped with stepSimulation(1/60, 0), each node's position copied into an array after each step.
// Both are built fresh for each run (not timed) and run alternately in one process. Counters: the
// two times, their ratio and the kit's cost per particle and step. Aim: within 1.5x.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/Physics3D/Kit/VorlaPhysCloth.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kSide = 32;
constexpr float kSpacing = 0.1f;
constexpr int kSteps = 300;
constexpr float kStep = 1.0f / 60.0f;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class HostAllocator final : public VorlaPhys::AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }

    void deallocate(void* ptr) override { std::free(ptr); }
};

class Quiet final : public VorlaPhys::ErrorCallback
{
public:
    void reportError(VorlaPhys::ErrorCode::Enum, const char*, const char*, int) override {}
};

class InlineDispatcher final : public VorlaPhys::CpuDispatcher
{
public:
    void submitTask(VorlaPhys::BaseTask& task) override
    {
        task.run();
        task.release();
    }

    uint32_t getWorkerCount() const override { return 0; }
};

double RunKit(std::vector<VorlaPhys::ClothParticle>& out)
{
    const VorlaPhys::KitEntries& kit = VorlaPhys::PhysKitEntries();
    HostAllocator allocator;
    Quiet quiet;
    InlineDispatcher dispatcher;
    VorlaPhys::Foundation* foundation = kit.CreateFoundation(VorlaPhys::kPhysicsVersion, allocator, quiet);
    VorlaPhys::Physics* physics =
        kit.CreatePhysics(VorlaPhys::kPhysicsVersion, *foundation, VorlaPhys::TolerancesScale());
    kit.RegisterCloth(*physics);
    VorlaPhys::SceneDesc desc(physics->getTolerancesScale());
    desc.gravity = Vector3f(0, -9.81f, 0);
    desc.filterShader = kit.DefaultSimulationFilterShader;
    desc.cpuDispatcher = &dispatcher;
    VorlaPhys::Scene* scene = physics->createScene(desc);
    std::vector<VorlaPhys::ClothParticle> particles;
    for (int z = 0; z < kSide; ++z)
    {
        for (int x = 0; x < kSide; ++x)
        {
            VorlaPhys::ClothParticle p;
            p.pos = Vector3f(x * kSpacing, 0.0f, z * kSpacing);
            p.invWeight = z == 0 ? 0.0f : 1.0f;
            particles.push_back(p);
        }
    }
    std::vector<uint16_t> triangles;
    for (int z = 0; z + 1 < kSide; ++z)
    {
        for (int x = 0; x + 1 < kSide; ++x)
        {
            const uint16_t a = uint16_t(z * kSide + x);
            triangles.insert(triangles.end(), {a, uint16_t(a + kSide), uint16_t(a + 1), uint16_t(a + 1),
                                               uint16_t(a + kSide), uint16_t(a + kSide + 1)});
        }
    }
    VorlaPhys::ClothMeshDesc mesh;
    mesh.points = {particles.data(), sizeof(VorlaPhys::ClothParticle), uint32_t(particles.size())};
    mesh.triangles = {triangles.data(), 6, uint32_t(triangles.size() / 3)};
    mesh.flags = VorlaPhys::MeshFlag::e16_BIT_INDICES;
    VorlaPhys::ClothFabric* fabric = kit.CookClothFabric(*physics, mesh, Vector3f(0, 0, 1), false);
    VorlaPhys::Cloth* cloth = kit.CreateCloth(*physics, VorlaPhys::Transform(), *fabric, particles.data(), 0);
    cloth->setSolverFrequency(60.0f);
    // The peer has no tethers.
    cloth->setTetherConfig(VorlaPhys::ClothTetherConfig(0.0f));
    scene->addActor(*cloth);
    const double start = Seconds();
    for (int step = 0; step < kSteps; ++step)
    {
        scene->simulate(kStep);
        scene->fetchResults(true);
        VorlaPhys::ClothParticleData* data = cloth->lockParticleData(VorlaPhys::DataAccessFlag::eREADABLE);
        out.assign(data->particles, data->particles + cloth->getNbParticles());
        data->unlock();
    }
    const double elapsed = Seconds() - start;
    cloth->release();
    fabric->release();
    scene->release();
    physics->release();
    foundation->release();
    return elapsed;
}

double RunRaw(std::vector<btVector3>& out)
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
    for (int step = 0; step < kSteps; ++step)
    {
        world.stepSimulation(kStep, 0);
        out.resize(size_t(sheet->m_nodes.size()));
        for (int i = 0; i < sheet->m_nodes.size(); ++i)
        {
            out[size_t(i)] = sheet->m_nodes[i].m_x;
        }
    }
    const double elapsed = Seconds() - start;
    world.removeSoftBody(sheet);
    delete sheet;
    return elapsed;
}

void BM_PhysicsKitCloth(benchmark::State& state)
{
    std::vector<VorlaPhys::ClothParticle> kitParticles;
    std::vector<btVector3> rawParticles;
    double kit = 0.0;
    double raw = 0.0;
    for (auto _ : state)
    {
        kit += RunKit(kitParticles);
        raw += RunRaw(rawParticles);
    }
    const double runs = double(state.iterations());
    state.counters["kit_ms"] = 1e3 * kit / runs;
    state.counters["raw_ms"] = 1e3 * raw / runs;
    state.counters["ratio"] = kit / raw;
    state.counters["kit_ns_per_particle_step"] = 1e9 * kit / runs / (kSide * kSide) / kSteps;
}
} // namespace

BENCHMARK(BM_PhysicsKitCloth)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
