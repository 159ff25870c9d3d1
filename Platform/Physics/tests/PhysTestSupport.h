#pragma once

// A small world for the kit's tests: a counting allocator, a recording error callback, a
// dispatcher that runs each task at once, a recorder of events and a fixture with a live
// foundation, physics object and scene.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace PhysTest
{
class CountingAllocator final : public VorlaPhys::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;

    std::atomic<int64_t> live{0};
    std::atomic<int64_t> total{0};
};

struct ReportedError
{
    VorlaPhys::ErrorCode::Enum code;
    std::string message;
};

class RecordingErrors final : public VorlaPhys::ErrorCallback
{
public:
    void reportError(VorlaPhys::ErrorCode::Enum code, const char* message, const char* file, int line) override;

    std::vector<ReportedError> errors;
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

struct RecordedContact
{
    VorlaPhys::ContactPairHeader header;
    VorlaPhys::ContactPair pair;
    std::vector<VorlaPhys::ContactPairPoint> points;
};

class RecordingEvents final : public VorlaPhys::SimulationEventCallback
{
public:
    void onConstraintBreak(VorlaPhys::ConstraintInfo* constraints, uint32_t count) override;

    void onWake(VorlaPhys::Actor**, uint32_t) override {}

    void onSleep(VorlaPhys::Actor**, uint32_t) override {}

    void onContact(const VorlaPhys::ContactPairHeader& header, const VorlaPhys::ContactPair* pairs,
                   uint32_t count) override;
    void onTrigger(VorlaPhys::TriggerPair* pairs, uint32_t count) override;

    // The buffer each pair's points are extracted into.
    uint32_t pointBufferSize = 64;
    std::vector<RecordedContact> contacts;
    std::vector<VorlaPhys::TriggerPair> triggers;
    std::vector<VorlaPhys::ConstraintInfo> breaks;
    // Set around each fetch by the fixture; a callback outside it counts here.
    const std::atomic<bool>* insideFetch = nullptr;
    int callsOutsideFetch = 0;
};

// Gravity -9.81 along y; the default material; the kit's default filter shader unless a test
// sets `shader` before SetUp.
class KitTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    VorlaPhys::RigidStatic* AddStaticBox(const Vector3f& position, const Vector3f& halfExtents);
    VorlaPhys::RigidDynamic* AddDynamicBox(const Vector3f& position, const Vector3f& halfExtents);
    // `count` steps of `dt` through simulate and a blocking fetch.
    void Step(int count = 1, float dt = 0.02f);
    // The codes reported since the last call.
    std::vector<VorlaPhys::ErrorCode::Enum> TakeCodes();

    const VorlaPhys::KitEntries& kit();

    CountingAllocator allocator;
    RecordingErrors errors;
    InlineDispatcher dispatcher;
    RecordingEvents events;
    VorlaPhys::SimulationFilterShader shader = nullptr;
    VorlaPhys::SceneFlags sceneFlags = 0;
    VorlaPhys::Foundation* foundation = nullptr;
    VorlaPhys::Physics* physics = nullptr;
    VorlaPhys::Scene* scene = nullptr;
    VorlaPhys::Material* material = nullptr;
    std::atomic<bool> insideFetch{false};
};
} // namespace PhysTest
