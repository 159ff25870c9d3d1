// The binary, byte-swapped and type-tree-checked reads of the 2D physics settings, material and
// rigid-body records from arbitrary bytes, then the consistency repair, the after-load step and one
// fixed step of the world with the record in use.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-3: 0 settings, 1 material, 2 and 3 a rigid body, 3 on
// an inactive game object), then the record's bytes. A record the checked read refuses leaves the
// object as it was; whatever was read, every value ends inside its clamp and the layer matrix holds
// 32 entries.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
bool Within(float value, float low, float high)
{
    return value >= low && value <= high;
}

void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

template <class T>
bool CheckedReadRefused(T& object, uint8_t mode, FuzzRecordStream& stream)
{
    FuzzCheckedRead read(FuzzRecordTree<T>(), FuzzCheckedReadFlags(mode), stream);
    object.Transfer_SafeRead(read.Transfer());
    return read.Transfer().IsCorrupt();
}

void FuzzSettings(uint8_t mode, FuzzRecordStream& stream)
{
    auto* settings = NewFuzzRecordObject<Physics2DSettings>(kMemBaseObject);
    settings->Reset();
    if ((mode & 3) >= 2)
    {
        Require(!CheckedReadRefused(*settings, mode, stream) ||
                settings->GetSettings() == Physics2DSettings::Settings());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*settings, mode, FuzzRecordTree<Physics2DSettings>(), "Physics2DSettings", stream);
    }
    settings->CheckConsistency();
    GameManager* previous = GetManagerBySlot(kPhysics2DSettingsSlot);
    SetManagerBySlot(kPhysics2DSettingsSlot, settings);
    settings->AfterLoad(kAfterLoadFromFile);
    GetPhysics2DManager()->FixedStep();
    const Physics2DSettings::Settings& s = settings->GetSettings();
    Require(s.velocityIterations >= 1 && s.velocityIterations <= Physics2DSettings::kLargestIterationCount);
    Require(s.positionIterations >= 1 && s.positionIterations <= Physics2DSettings::kLargestIterationCount);
    Require(Within(s.minPenetrationForPenalty, 0.0001f, 1.0f));
    for (float value : {s.velocityThreshold, s.maxLinearCorrection, s.maxAngularCorrection, s.maxTranslationSpeed,
                        s.maxRotationSpeed, s.baumgarteScale, s.baumgarteTimeOfImpactScale, s.timeToSleep,
                        s.linearSleepTolerance, s.angularSleepTolerance})
    {
        Require(Within(value, 0.0001f, 1000000.0f));
    }
    Require(std::isfinite(s.gravity.x) && std::isfinite(s.gravity.y));
    Require(s.layerCollisionMatrix.size() == size_t(Physics2DSettings::kLayerCount));
    settings->GetIgnoreLayerCollision(31, 0);
    DeleteObjectNow(settings);
    SetManagerBySlot(kPhysics2DSettingsSlot, previous);
    // The next input starts from the default world.
    if (auto* defaults = dynamic_cast<Physics2DSettings*>(previous))
    {
        defaults->AfterLoad(0);
    }
}

void FuzzMaterial(uint8_t mode, FuzzRecordStream& stream)
{
    auto* material = NewFuzzRecordObject<PhysicsMaterial2D>(kMemBaseObject);
    material->Reset();
    if ((mode & 3) >= 2)
    {
        Require(!CheckedReadRefused(*material, mode, stream) ||
                (material->GetFriction() == PhysicsMaterial2D::kDefaultFriction && material->GetBounciness() == 0.0f));
    }
    else
    {
        ReadFuzzRecordEitherOrder(*material, mode, FuzzRecordTree<PhysicsMaterial2D>(), "PhysicsMaterial2D", stream);
    }
    material->CheckConsistency();
    Require(Within(material->GetFriction(), 0.0f, 100000.0f));
    Require(Within(material->GetBounciness(), 0.0f, 100000.0f));
    DeleteObjectNow(material);
}

void FuzzRigidbody(uint8_t mode, FuzzRecordStream& stream)
{
    auto* body = NewFuzzRecordObject<Rigidbody2D>(kMemBaseObject);
    body->Reset();
    if ((mode & 3) >= 2)
    {
        Require(!CheckedReadRefused(*body, mode, stream) || body->GetSettings() == Rigidbody2D::Settings());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*body, mode, FuzzRecordTree<Rigidbody2D>(), "Rigidbody2D", stream);
    }
    // The record's game object reference names whatever the bytes say; the body goes onto a game
    // object of its own, as a load attaches it.
    body->SetGameObjectInternal(nullptr);
    body->CheckConsistency();
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    if ((mode & 12) == 12)
    {
        owner.SetActive(false);
    }
    // Attaching runs the after-load step (activated, or plain on an inactive game object).
    owner.AttachComponent(*body);
    body->SetVelocity(Vector2f(1.0f, -1.0f));
    GetPhysics2DManager()->FixedStep();
    const Rigidbody2D::Settings& s = body->GetSettings();
    Require(Within(s.mass, 0.0001f, 1000000.0f));
    Require(Within(s.linearDrag, 0.0f, 1000000.0f) && Within(s.angularDrag, 0.0f, 1000000.0f));
    Require(Within(s.gravityScale, -1000000.0f, 1000000.0f));
    Require(s.interpolate <= 2 && s.sleepingMode <= 2 && s.collisionDetection <= 1);
    Require((body->GetBody() != nullptr) == owner.IsActiveInHierarchy());
    DestroyGameObject(owner);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    CreatePhysics2DManager();
    GenerateFuzzRecordTree<Physics2DSettings>("Physics2DSettings", kMemBaseObject);
    GenerateFuzzRecordTree<PhysicsMaterial2D>("PhysicsMaterial2D", kMemBaseObject);
    GenerateFuzzRecordTree<Rigidbody2D>("Rigidbody2D", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    switch ((mode >> 2) & 3)
    {
        case 0:
            FuzzSettings(mode, stream);
            break;
        case 1:
            FuzzMaterial(mode, stream);
            break;
        default:
            FuzzRigidbody(mode, stream);
            break;
    }
    return 0;
}
