/*
 * Places newly emitted legacy particles at random points of an ellipsoid shell and gives them the
 * emitter's velocity plus optional pushes set by the tangent velocity. SetupParticles does this
 * for the tail of the particle array, mixing its own draws with those of inherited helpers. The
 * draws come from one file-wide generator that a scene-load callback re-seeds, so their order is
 * part of the result. The transfer entry points lead to one Transfer template, and the safe read
 * puts the former settings back when the data proves corrupt.
 */
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cmath>

namespace
{
constexpr uint32_t kEllipsoidSeed = 3;

XorshiftRand g_EllipsoidRandom(kEllipsoidSeed);

void ReseedEllipsoidRandom()
{
    g_EllipsoidRandom.SetSeed(kEllipsoidSeed);
}

// `direction` over `length`, or zero when the length is not above 0.00001.
Vector3f DirectionOver(const Vector3f& direction, float length)
{
    // An offset lying on the y axis has x = z = 0, so the division would give NaN, which would
    // then spread into the particle's velocity.
    return length > 0.00001f ? direction / length : Vector3f();
}
} // namespace

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelIdentifier label)
    : ParticleEmitter(label)
{
}

XorshiftRand& EllipsoidParticleEmitter::GetRandom()
{
    return g_EllipsoidRandom;
}

void EllipsoidParticleEmitter::InitializeClass()
{
    // CleanupClass has to name the same function, since the pointer is what identifies the
    // callback to remove.
    GetGlobalCallbacks().didLoadScene.Register(&ReseedEllipsoidRandom);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GetGlobalCallbacks().didLoadScene.Unregister(&ReseedEllipsoidRandom);
}

void EllipsoidParticleEmitter::SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity,
                                              const Matrix3x3f& rotation, size_t first)
{
    XorshiftRand& random = g_EllipsoidRandom;
    const float dt = FrameDeltaTime();
    const Vector3f tangent = m_Settings.tangentVelocity;
    // Particles below `first` are already alive and stay untouched; the caller has grown the array
    // beforehand.
    for (size_t i = first; i < particles.size(); ++i)
    {
        LegacyParticle& particle = particles[i];
        // The energy is drawn first, then the path position, then the shell point. Moving a draw
        // changes the particles that a given seed produces.
        InitParticleEnergy(particle, random, dt);
        particle.position = DrawPathPosition(random, velocity, dt);

        // Uniform in volume between the empty core and the surface.
        const float u = 1.0f - 2.0f * random.GetFloat();
        const float phi = random.Range(0.0f, kTwoPi);
        // The cube root turns an even draw of the cubed radius into the radius. With a minimum of
        // 0.125 the draw lies in [0.125, 1] and the radius in [0.5, 1], leaving the inner half
        // empty.
        const float rho = std::pow(random.Range(m_MinEmitterRange, 1.0f), 0.33333334f);
        // This is the radius of the unit sphere's circle at height u: for u = 0.6 it is 0.8.
        const float ring = std::sqrt(1.0f - u * u);
        const Vector3f offset(ring * std::cos(phi) * rho * m_Ellipsoid.x, ring * std::sin(phi) * rho * m_Ellipsoid.y,
                              u * rho * m_Ellipsoid.z);
        // `offset` itself stays in the emitter's axes, because the pushes below derive their
        // directions from it and rotate them separately.
        particle.position += rotation.MultiplyVector3(offset);
        particle.velocity = velocity;
        ApplyRandomTail(particle, random, rotation);

        // A direction is finite or zero, so a zero speed along it adds exactly nothing.
        if (tangent.x != 0.0f)
        {
            // At right angles to the offset in the xz plane: x = 3 and z = 4 give the length 5 and
            // the direction (0.8, 0, -0.6).
            const Vector3f aroundY = DirectionOver(Vector3f(offset.z, 0.0f, -offset.x),
                                                   std::sqrt(offset.x * offset.x + offset.z * offset.z));
            particle.velocity += rotation.MultiplyVector3(aroundY * tangent.x);
        }
        if (tangent.y != 0.0f)
        {
            const Vector3f aroundZ = DirectionOver(Vector3f(offset.x, 0.0f, -offset.y),
                                                   std::sqrt(offset.x * offset.x + offset.y * offset.y));
            particle.velocity += rotation.MultiplyVector3(aroundZ * tangent.y);
        }
        if (tangent.z != 0.0f)
        {
            // The z component acts along the offset from the centre, so a positive value pushes
            // outwards and a negative one pulls inwards.
            particle.velocity += rotation.MultiplyVector3(DirectionOver(offset, Magnitude(offset)) * tangent.z);
        }

        FinishParticle(particle, random);
    }
}

template <class TransferT>
void EllipsoidParticleEmitter::Transfer(TransferT& transfer)
{
    // The sequence of these calls is the stored layout, so the inherited fields stay in front and
    // new ones cannot be slipped in between without changing the format.
    ParticleEmitter::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

void EllipsoidParticleEmitter::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void EllipsoidParticleEmitter::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void EllipsoidParticleEmitter::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void EllipsoidParticleEmitter::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "EllipsoidParticleEmitter", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void EllipsoidParticleEmitter::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void EllipsoidParticleEmitter::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Fields may already be overwritten by the time corruption is noticed, so the copies are taken
    // before the read starts.
    const StoredSettings stored = SaveSettings();
    const Vector3f ellipsoid = m_Ellipsoid;
    const float minRange = m_MinEmitterRange;
    transfer.TransferRoot(*this, "EllipsoidParticleEmitter");
    if (transfer.IsCorrupt())
    {
        RestoreSettings(stored);
        m_Ellipsoid = ellipsoid;
        m_MinEmitterRange = minRange;
    }
}

// The template's body is visible in this source file alone, so a transfer type used from elsewhere
// needs its own line here to link.
template void EllipsoidParticleEmitter::Transfer(BinaryWriteTransfer&);
template void EllipsoidParticleEmitter::Transfer(BinaryReadTransfer&);
template void EllipsoidParticleEmitter::Transfer(SwappedReadTransfer&);
template void EllipsoidParticleEmitter::Transfer(SafeReadTransfer&);
template void EllipsoidParticleEmitter::Transfer(TypeTreeTransfer&);
template void EllipsoidParticleEmitter::Transfer(RemapTransfer&);
