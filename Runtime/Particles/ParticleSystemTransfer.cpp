// The stored "ParticleSystem" record with its sixteen modules in the six transfer kinds. Every read
// kind ends with the settings' repairs, each module's repairs in module order and the procedural
// check; a checked read that finds the record corrupt part-way leaves the system as it was.
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <type_traits>

VORLA_PPTR_TYPE_STRING(ParticleSystem, "ParticleSystem")

namespace
{
// Declared by ShapeModule::Transfer for its record. Records of version 1 are told apart only in
// the checked read, which adjusts their cones.
constexpr int32_t kShapeDataVersion = 2;

template <class TransferT>
void TransferVector2(TransferT& transfer, Vector2f& value, const char* name)
{
    // The by-speed modules pass their ranges through here so that kMathRecordMetaFlag goes with
    // each of them; a direct Transfer call without the flag would describe the field differently.
    transfer.Transfer(value, name, kMathRecordMetaFlag);
}

// Everything a checked read may change, for putting it back when the record proves corrupt.
struct ParticleSystemStored
{
    // A plain pointer copy that takes no ownership. It is kept because the component base step
    // runs as part of the same record and may already have changed it when corruption shows up.
    Vorla::GameObject* gameObject;
    // Transfer_SafeRead fills this struct by position, so the order here and the order of its
    // initializer list must match. A field added to the record needs a member here, a value in
    // that list and an assignment in the restore block.
    ParticleSystemSettings settings;
    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    SubModule sub;
    // The two playback flags are saved because CheckConsistencyAfterRead overwrites them. Both are
    // bool, so swapping them in the initializer list would still compile.
    bool supportsProcedural;
    bool invalidateProcedural;
};
} // namespace

template <class TransferT>
void InitialModule::Transfer(TransferT& transfer)
{
    // Runs in every transfer kind, before the flag itself is transferred. A write therefore also
    // starts from an enabled module, whatever the flag held before.
    SetEnabled(true);
    TransferEnabled(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(inheritVelocity, "inheritVelocity");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
}

template <class TransferT>
void ShapeModule::Transfer(TransferT& transfer)
{
    // Declared ahead of the fields and in every transfer kind, so the version belongs to the
    // record as a whole and not to a single field.
    transfer.DeclareVersion(kShapeDataVersion);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(arc, "arc");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(mesh, "m_Mesh");
    transfer.Transfer(randomDirection, "randomDirection");
    // Field order and Align calls together form the stored layout. Writes and reads run the same
    // template, so moving, adding or dropping a call changes both sides at once, and data stored
    // earlier no longer lines up for the plain binary reads.
    transfer.Align();
    // The branch is compiled for the checked read alone, so the other transfer types need no
    // FileVersionEquals; the plain binary reads take the fields as they stand.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Has to follow the transfers of type and randomDirection: earlier, it would test the
        // previous type and the stored flag would then overwrite the result. A version 1 cone
        // stored with randomDirection false ends up true, while a version 1 record of another
        // shape, or a version 2 cone, keeps its stored value.
        if (transfer.FileVersionEquals(1) && type == kShapeCone)
        {
            randomDirection = true;
        }
    }
}

template <class TransferT>
void EmissionModule::Transfer(TransferT& transfer)
{
    // Holds four names per table, in step with kMaxBursts. A larger kMaxBursts would still compile
    // but leave null names at the end, so both tables have to grow with it.
    static const char* const kCountNames[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kTimeNames[kMaxBursts] = {"time0", "time1", "time2", "time3"};
    TransferEnabled(transfer);
    transfer.Transfer(type, "m_Type");
    transfer.Transfer(rate, "rate");
    // Counts and times are stored as two separate runs, cnt0 to cnt3 and then time0 to time3, not
    // as pairs. All slots are transferred whatever m_BurstCount says, since that field only comes
    // after them.
    for (int i = 0; i < kMaxBursts; ++i)
    {
        transfer.Transfer(burstCounts[i], kCountNames[i]);
    }
    for (int i = 0; i < kMaxBursts; ++i)
    {
        transfer.Transfer(burstTimes[i], kTimeNames[i]);
    }
    transfer.Transfer(burstCount, "m_BurstCount");
    transfer.Align();
}

template <class TransferT>
void SizeModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
}

template <class TransferT>
void RotationModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
}

template <class TransferT>
void ColorModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
}

template <class TransferT>
void UVModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(frameOverTime, "frameOverTime");
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    transfer.Transfer(animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    transfer.Transfer(randomRow, "randomRow");
    transfer.Align();
}

template <class TransferT>
void VelocityModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
}

template <class TransferT>
void ForceModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    // One Align covers both flags, which are transferred back to back.
    transfer.Align();
}

template <class TransferT>
void ExternalForcesModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(multiplier, "multiplier");
}

template <class TransferT>
void ClampVelocityModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(magnitude, "magnitude");
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    // Align stands between the flags and dampen, not at the end, so that dampen starts at an
    // aligned position. Moving it behind dampen would change the stored layout.
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
}

template <class TransferT>
void SizeBySpeedModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
    TransferVector2(transfer, range, "range");
}

template <class TransferT>
void RotationBySpeedModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
    TransferVector2(transfer, range, "range");
}

template <class TransferT>
void ColorBySpeedModule::Transfer(TransferT& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
    TransferVector2(transfer, range, "range");
}

template <class TransferT>
void CollisionModule::Transfer(TransferT& transfer)
{
    static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    // Every plane slot is transferred, whatever the collision type is and whether or not a plane
    // is set, so the number of fields in the record is constant.
    for (int i = 0; i < kMaxPlanes; ++i)
    {
        transfer.Transfer(planes[i], kPlaneNames[i]);
    }
    transfer.Transfer(dampen, "dampen");
    transfer.Transfer(bounce, "bounce");
    transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(particleRadius, "particleRadius");
    // The first of three Align calls in this record; the others follow quality and
    // collisionMessages. Each is part of the layout and has to keep its place.
    transfer.Align();
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(quality, "quality");
    transfer.Align();
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Align();
}

template <class TransferT>
void SubModule::Transfer(TransferT& transfer)
{
    // The first index is the kind (0 birth, 1 collision, 2 death), the second the slot. Slot 0 has
    // the bare name and slot 1 the suffix 1, so emitters[1][1] is stored as
    // "subEmitterCollision1".
    static const char* const kNames[3][kSlotsPerKind] = {{"subEmitterBirth", "subEmitterBirth1"},
                                                         {"subEmitterCollision", "subEmitterCollision1"},
                                                         {"subEmitterDeath", "subEmitterDeath1"}};
    TransferEnabled(transfer);
    // The nesting fixes the stored order: both birth slots, both collision slots, then both death
    // slots.
    for (int kind = 0; kind < 3; ++kind)
    {
        for (int slot = 0; slot < kSlotsPerKind; ++slot)
        {
            transfer.Transfer(emitters[kind][slot], kNames[kind][slot]);
        }
    }
}

// One body serves all transfer kinds: the component base first, then the settings, then the
// modules, each under its own name. The order is the stored order. Values go straight into the
// live members, so a read that stops part-way has already changed those before it.
template <class TransferT>
void ParticleSystem::Transfer(TransferT& transfer)
{
    Vorla::Component::Transfer(transfer);
    transfer.Transfer(m_Settings.lengthInSec, "lengthInSec");
    transfer.Transfer(m_Settings.startDelay, "startDelay");
    transfer.Transfer(m_Settings.speed, "speed");
    transfer.Transfer(m_Settings.randomSeed, "randomSeed");
    transfer.Transfer(m_Settings.looping, "looping");
    transfer.Transfer(m_Settings.prewarm, "prewarm");
    transfer.Transfer(m_Settings.playOnAwake, "playOnAwake");
    transfer.Transfer(m_Settings.moveWithTransform, "moveWithTransform");
    transfer.Align();
    transfer.Transfer(m_Initial, "InitialModule");
    transfer.Transfer(m_Shape, "ShapeModule");
    transfer.Transfer(m_Emission, "EmissionModule");
    transfer.Transfer(m_Size, "SizeModule");
    transfer.Transfer(m_Rotation, "RotationModule");
    transfer.Transfer(m_Color, "ColorModule");
    transfer.Transfer(m_UV, "UVModule");
    transfer.Transfer(m_Velocity, "VelocityModule");
    transfer.Transfer(m_Force, "ForceModule");
    transfer.Transfer(m_ExternalForces, "ExternalForcesModule");
    transfer.Transfer(m_ClampVelocity, "ClampVelocityModule");
    transfer.Transfer(m_SizeBySpeed, "SizeBySpeedModule");
    transfer.Transfer(m_RotationBySpeed, "RotationBySpeedModule");
    transfer.Transfer(m_ColorBySpeed, "ColorBySpeedModule");
    transfer.Transfer(m_Collision, "CollisionModule");
    transfer.Transfer(m_Sub, "SubModule");
    // Runs once all fields are in, because the procedural check at its end looks at the system as
    // a whole. In a checked read it also runs for a record that turns out corrupt, which is why
    // the playback flags are part of the saved state.
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        CheckConsistencyAfterRead();
    }
}

// Repairs the settings and nine of the modules. Size, rotation, color, velocity, force, external
// forces and sub emitters have no repair call here, so a new range rule for one of them needs a
// call added.
void ParticleSystem::CheckConsistencyAfterRead()
{
    m_Settings.CheckConsistency();
    m_Initial.CheckConsistency();
    m_Shape.CheckConsistency();
    m_Emission.CheckConsistency();
    m_UV.CheckConsistency();
    m_ClampVelocity.CheckConsistency();
    m_SizeBySpeed.CheckConsistency();
    m_RotationBySpeed.CheckConsistency();
    m_ColorBySpeed.CheckConsistency();
    m_Collision.CheckConsistency();
    // Evaluated after the repairs, so that the cached answer is based on the repaired values and
    // not on the raw stored ones.
    m_Playback.supportsProcedural = SupportsProcedural();
    // Set after every read, even when the answer above is unchanged, since the values behind it
    // may be different ones now.
    m_Playback.invalidateProcedural = true;
}

void ParticleSystem::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

// Takes no copy beforehand, unlike Transfer_SafeRead: whatever this read puts into the members
// stays there. The swapped read works the same way.
void ParticleSystem::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleSystem::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleSystem::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // Transfer describes only the fields inside the record, so the root node is opened here and
    // closed after them; without the pair they would have no parent. The type name is the one
    // Transfer_SafeRead passes to TransferRoot.
    transfer.BeginField(CommonName::Base(), "ParticleSystem", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void ParticleSystem::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleSystem::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Must be taken before TransferRoot, which reads straight into the members. Every checked read
    // pays for this copy of the settings and all modules, including those that succeed.
    const ParticleSystemStored saved{GetGameObjectPtr(),
                                     m_Settings,
                                     m_Initial,
                                     m_Shape,
                                     m_Emission,
                                     m_Size,
                                     m_Rotation,
                                     m_Color,
                                     m_UV,
                                     m_Velocity,
                                     m_Force,
                                     m_ExternalForces,
                                     m_ClampVelocity,
                                     m_SizeBySpeed,
                                     m_RotationBySpeed,
                                     m_ColorBySpeed,
                                     m_Collision,
                                     m_Sub,
                                     m_Playback.supportsProcedural,
                                     m_Playback.invalidateProcedural};
    transfer.TransferRoot(*this, "ParticleSystem");
    // Corruption is asked about once, after the whole record. On success the new values stay and
    // the copy is simply dropped.
    if (!transfer.IsCorrupt())
    {
        return;
    }
    // Puts back everything the struct holds, starting with the game object that the base step may
    // have replaced.
    SetGameObjectInternal(saved.gameObject);
    m_Settings = saved.settings;
    m_Initial = saved.initial;
    m_Shape = saved.shape;
    m_Emission = saved.emission;
    m_Size = saved.size;
    m_Rotation = saved.rotation;
    m_Color = saved.color;
    m_UV = saved.uv;
    m_Velocity = saved.velocity;
    m_Force = saved.force;
    m_ExternalForces = saved.externalForces;
    m_ClampVelocity = saved.clampVelocity;
    m_SizeBySpeed = saved.sizeBySpeed;
    m_RotationBySpeed = saved.rotationBySpeed;
    m_ColorBySpeed = saved.colorBySpeed;
    m_Collision = saved.collision;
    m_Sub = saved.sub;
    // Restored from the copy and not recomputed, so a failed read leaves no trace: an
    // invalidateProcedural that was false before, and was set to true by the repairs, is false
    // again.
    m_Playback.supportsProcedural = saved.supportsProcedural;
    m_Playback.invalidateProcedural = saved.invalidateProcedural;
}

// For the checked read's root step and the type-tree generation, which call the record directly.
template void ParticleSystem::Transfer(BinaryWriteTransfer&);
// The template body lives in this source file, so other translation units can link only against
// the instantiations listed here. A new transfer type needs its own line.
template void ParticleSystem::Transfer(BinaryReadTransfer&);
template void ParticleSystem::Transfer(SwappedReadTransfer&);
template void ParticleSystem::Transfer(SafeReadTransfer&);
template void ParticleSystem::Transfer(TypeTreeTransfer&);
template void ParticleSystem::Transfer(RemapTransfer&);
