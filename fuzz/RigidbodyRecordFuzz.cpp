// The binary, byte-swapped and type-tree-checked reads of the rigid body record (this version's and
// the former one with its rotation flag) and the constant force record from arbitrary bytes, then
// their after-load step on an active game object with a box collider and ten fixed steps.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against a stored
// tree, 3 with swapped byte order; bit 2: a constant force (pushing a body) instead of a body; bit 3:
// the checked read takes the former body record's tree), then the record's bytes. The stored mass
// stays in [1e-7, 1e9] and the kit's pose and velocities stay finite.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/ConstantForce.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The former body record: a rotation flag in place of the constraint bits.
struct FormerRigidbody
{
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    uint8_t interpolate = 0;
    bool freezeRotation = true;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
    }
};

TypeTree& FormerTree()
{
    static TypeTree tree;
    return tree;
}

template <class T>
T* ReadRecord(uint8_t mode, const TypeTree& tree, const char* className, FuzzRecordStream& stream)
{
    auto* object = NewFuzzRecordObject<T>(kMemBaseObject);
    object->Reset();
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(tree, FuzzCheckedReadFlags(mode), stream);
        object->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*object, mode, tree, className, stream);
    }
    object->SetGameObjectInternal(nullptr);
    object->CheckConsistency();
    return object;
}

void CheckBody(const Rigidbody& body)
{
    Require(body.GetStoredMass() >= Rigidbody::kMinimumMass && body.GetStoredMass() <= Rigidbody::kMaximumMass);
    if (const VorlaPhys::RigidDynamic* actor = body.GetActor())
    {
        Require(Finite(actor->getGlobalPose().p) && Finite(actor->getLinearVelocity()) &&
                Finite(actor->getAngularVelocity()));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    VorlaPhys::InstallVorlaPhys();
    StartFuzzRecordEngine();
    auto* manager = NewFuzzRecordObject<PhysicsManager>(kMemBaseObject);
    manager->Reset();
    SetManagerBySlot(kPhysicsManagerSlot, manager);
    manager->AfterLoad(0);
    GenerateFuzzRecordTree<Rigidbody>("Rigidbody", kMemBaseObject);
    GenerateFuzzRecordTree<ConstantForce>("ConstantForce", kMemBaseObject);
    FormerRigidbody former;
    GenerateTypeTree(former, "Rigidbody", FormerTree(), 0);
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
    Vorla::GameObject& owner = CreateGameObjectWithComponents("fuzzed", "Transform", nullptr);
    AddComponentByName(owner, "BoxCollider", nullptr);
    Rigidbody* body = nullptr;
    if ((mode & 4) != 0)
    {
        body = static_cast<Rigidbody*>(AddComponentByName(owner, "Rigidbody", nullptr));
        ConstantForce* push = ReadRecord<ConstantForce>(mode, FuzzRecordTree<ConstantForce>(), "ConstantForce", stream);
        owner.AttachComponent(*push);
        push->AfterLoad(0);
        for (int i = 0; i < 10; ++i)
        {
            push->FixedUpdate();
            GetPhysicsManager().FixedStep(0.02f);
        }
    }
    else
    {
        const TypeTree& tree = (mode & 8) != 0 ? FormerTree() : FuzzRecordTree<Rigidbody>();
        body = ReadRecord<Rigidbody>(mode, tree, "Rigidbody", stream);
        owner.AttachComponent(*body);
        body->AfterLoad(0);
        for (int i = 0; i < 10; ++i)
        {
            GetPhysicsManager().FixedStep(0.02f);
        }
    }
    CheckBody(*body);
    DestroyGameObject(owner);
    return 0;
}
