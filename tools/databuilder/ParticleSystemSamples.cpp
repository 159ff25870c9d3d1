/*
 * Builds a serialized file in memory that holds two game objects with a particle system each, one
 * filled with sample values and one left as it was created. The filling goes module by module,
 * with two helpers that write the curves and gradients from a few numbers. The first system refers
 * to its own Transform and to the second system, so both objects must exist before the filling
 * starts. The objects live only as long as the writing takes; the caller gets the bytes.
 */
#include "tools/databuilder/ParticleSystemSamples.h"

#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
// A three-key curve over 0..1 in the two-curve state, so both curves and the quick forms are used.
void FillCurve(MinMaxCurve& curve, float scalar, float base)
{
    // With a base of 2 the upper curve runs 2, 3, 2.5 and the lower one 1 to 0.5, so for a
    // positive base the lower keys stay below the upper ones.
    Keyframe maxKeys[3] = {Keyframe(0.0f, base), Keyframe(0.4f, base + 1.0f), Keyframe(1.0f, base + 0.5f)};
    // The slopes into and out of the middle key differ, so the two have to be kept apart.
    maxKeys[1].inSlope = 0.25f;
    maxKeys[1].outSlope = -0.5f;
    curve.EditMaxCurve().Assign(maxKeys, 3);
    // Only the upper curve's end and the lower curve's start get a wrap mode here; the opposite
    // ends keep theirs.
    curve.EditMaxCurve().SetPostInfinity(kCurveWrapRepeat);
    const Keyframe minKeys[2] = {Keyframe(0.0f, base * 0.5f), Keyframe(1.0f, base * 0.25f)};
    curve.EditMinCurve().Assign(minKeys, 2);
    curve.EditMinCurve().SetPreInfinity(kCurveWrapPingPong);
    curve.SetState(kMinMaxTwoCurves);
    curve.SetScalar(scalar);
}

// The shade goes into both plain colours and both gradients, so gradients made with different
// shades can be told apart. With 200 the plain colours are (200, 10, 20, 30) and (40, 200, 60,
// 70).
void FillGradient(MinMaxGradient& gradient, uint8_t shade)
{
    gradient.minMaxState = kMinMaxGradientTwoGradients;
    gradient.minColor = ColorRGBA32(shade, 10, 20, 30);
    gradient.maxColor = ColorRGBA32(40, shade, 60, 70);
    gradient.maxGradient.m_NumColorKeys = 3;
    gradient.maxGradient.m_Keys[0] = ColorRGBA32(255, 0, 0, 128);
    gradient.maxGradient.m_Keys[1] = ColorRGBA32(0, 255, 0, 255);
    gradient.maxGradient.m_Keys[2] = ColorRGBA32(0, 0, shade, 255);
    // Times are whole numbers with 65535 as the end, so 20000 lies about 0.31 of the way along.
    // The first key's time is not written and stays as it was.
    gradient.maxGradient.m_ColorTimes[1] = 20000;
    gradient.maxGradient.m_ColorTimes[2] = 65535;
    // Only the first key and the first alpha time change here; the lower gradient keeps its key
    // counts and its other keys.
    gradient.minGradient.m_Keys[0] = ColorRGBA32(shade, shade, shade, 0);
    gradient.minGradient.m_AlphaTimes[0] = 1000;
}
} // namespace

// The three ids are instance ids, and 0 leaves that reference null. Fields not named here keep the
// values they had. Each curve gets a scalar no other curve here has, so a curve can be recognised
// by it.
void FillSampleParticleSystem(ParticleSystem& system, int32_t meshID, int32_t transformID, int32_t subEmitterID)
{
    ParticleSystemSettings& settings = system.GetSettings();
    settings.lengthInSec = 3.5f;
    settings.startDelay = 0.25f;
    settings.speed = 1.5f;
    settings.randomSeed = 77;
    settings.looping = false;
    settings.prewarm = true;
    settings.playOnAwake = false;
    settings.moveWithTransform = false;

    InitialModule& initial = system.GetInitialModule();
    FillCurve(initial.startLifetime, 2.0f, 1.0f);
    FillCurve(initial.startSpeed, 3.0f, 2.0f);
    FillGradient(initial.startColor, 200);
    FillCurve(initial.startSize, 0.5f, 3.0f);
    FillCurve(initial.startRotation, 0.75f, 4.0f);
    initial.gravityModifier = 0.3f;
    initial.inheritVelocity = 0.6f;
    initial.maxNumParticles = 321;

    ShapeModule& shape = system.GetShapeModule();
    // Shape and emission are the two modules switched off here, yet their fields are filled like
    // those of the others.
    shape.SetEnabled(false);
    shape.type = kShapeBox;
    shape.radius = 2.5f;
    shape.angle = 40.0f;
    shape.length = 7.0f;
    shape.boxX = 2.0f;
    shape.boxY = 3.0f;
    shape.boxZ = 4.0f;
    shape.arc = 180.0f;
    shape.placementMode = kPlaceOnTriangles;
    shape.mesh = PPtr<Mesh>(meshID);
    shape.randomDirection = true;

    EmissionModule& emission = system.GetEmissionModule();
    emission.SetEnabled(false);
    emission.type = kEmissionOverDistance;
    FillCurve(emission.rate, 12.0f, 5.0f);
    // Every slot is filled, whatever the burst count says: slot 0 gets 10 particles at 0.5, slot 1
    // gets 11 at 1.0, slot 2 gets 12 at 1.5.
    for (int i = 0; i < EmissionModule::kMaxBursts; ++i)
    {
        emission.burstCounts[i] = uint16_t(10 + i);
        emission.burstTimes[i] = 0.5f * float(i + 1);
    }
    // Must not exceed kMaxBursts, the number of slots.
    emission.burstCount = 3;

    system.GetSizeModule().SetEnabled(true);
    FillCurve(system.GetSizeModule().curve, 1.25f, 6.0f);
    system.GetRotationModule().SetEnabled(true);
    FillCurve(system.GetRotationModule().curve, 1.5f, 7.0f);
    system.GetColorModule().SetEnabled(true);
    FillGradient(system.GetColorModule().gradient, 100);

    UVModule& uv = system.GetUVModule();
    uv.SetEnabled(true);
    FillCurve(uv.frameOverTime, 0.9f, 0.1f);
    uv.tilesX = 4;
    uv.tilesY = 3;
    uv.animationType = 1;
    uv.rowIndex = 2;
    uv.cycles = 3.0f;
    uv.randomRow = false;

    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    FillCurve(velocity.x, 1.1f, 0.5f);
    FillCurve(velocity.y, 1.2f, 0.6f);
    FillCurve(velocity.z, 1.3f, 0.7f);
    velocity.inWorldSpace = true;

    ForceModule& force = system.GetForceModule();
    force.SetEnabled(true);
    FillCurve(force.x, 2.1f, 0.2f);
    FillCurve(force.y, 2.2f, 0.3f);
    FillCurve(force.z, 2.3f, 0.4f);
    force.inWorldSpace = true;
    force.randomizePerFrame = true;

    system.GetExternalForcesModule().SetEnabled(true);
    system.GetExternalForcesModule().multiplier = 2.5f;

    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    clamp.SetEnabled(true);
    // The axis curves and the magnitude curve are all filled, although separateAxis chooses
    // between the two ways of clamping.
    FillCurve(clamp.x, 3.1f, 1.0f);
    FillCurve(clamp.y, 3.2f, 1.5f);
    FillCurve(clamp.z, 3.3f, 2.0f);
    FillCurve(clamp.magnitude, 3.4f, 2.5f);
    clamp.separateAxis = true;
    clamp.inWorldSpace = true;
    clamp.dampen = 0.4f;

    SizeBySpeedModule& sizeBySpeed = system.GetSizeBySpeedModule();
    sizeBySpeed.SetEnabled(true);
    FillCurve(sizeBySpeed.curve, 0.8f, 1.0f);
    sizeBySpeed.range = Vector2f(0.5f, 4.0f);
    RotationBySpeedModule& rotationBySpeed = system.GetRotationBySpeedModule();
    rotationBySpeed.SetEnabled(true);
    FillCurve(rotationBySpeed.curve, 0.7f, 2.0f);
    rotationBySpeed.range = Vector2f(1.0f, 5.0f);
    ColorBySpeedModule& colorBySpeed = system.GetColorBySpeedModule();
    colorBySpeed.SetEnabled(true);
    FillGradient(colorBySpeed.gradient, 50);
    colorBySpeed.range = Vector2f(2.0f, 6.0f);

    CollisionModule& collision = system.GetCollisionModule();
    collision.SetEnabled(true);
    collision.type = 1;
    // Even slots refer to the given Transform and odd ones are null, so an empty slot follows the
    // first plane.
    for (int i = 0; i < CollisionModule::kMaxPlanes; ++i)
    {
        collision.planes[i] = PPtr<Transform>(i % 2 == 0 ? transformID : 0);
    }
    collision.dampen = 0.2f;
    collision.bounce = 1.5f;
    collision.energyLossOnCollision = 0.1f;
    collision.minKillSpeed = 0.05f;
    collision.particleRadius = 0.2f;
    // Bits 4 to 7 and 16 to 23 are set; with its bytes reversed this would be a different mask.
    collision.collidesWith.m_Bits = 0x00FF00F0u;
    collision.quality = 2;
    collision.voxelSize = 0.75f;
    collision.collisionMessages = true;

    SubModule& sub = system.GetSubModule();
    sub.SetEnabled(true);
    // Only the second slot of each kind is set; the first keeps what it held.
    for (auto& kind : sub.emitters)
    {
        kind[1] = PPtr<ParticleSystem>(subEmitterID);
    }
}

// False when an object could not be added or the writing failed. If adding failed, the bytes are
// left untouched. The game objects are destroyed either way.
bool BuildParticleSystemSampleFile(std::vector<uint8_t>& bytes)
{
    Vorla::GameObject* objects[2];
    ParticleSystem* systems[2];
    for (int i = 0; i < 2; ++i)
    {
        objects[i] = &NewGameObjectWithComponents(i == 0 ? "Every Module" : "Defaults", false, HideFlags(0),
                                                  "Transform", "ParticleSystem", nullptr);
        systems[i] = static_cast<ParticleSystem*>(objects[i]->FindComponentOfExactClass(ParticleSystem::kClassID));
    }
    // No mesh is given, and the other two ids belong to objects added to the same file below, so
    // the references set here do not lead out of it.
    FillSampleParticleSystem(*systems[0], 0, objects[0]->GetTransform()->GetInstanceID(), systems[1]->GetInstanceID());
    SerializedFileWriter writer(true);
    // Ids run on across both objects, with the components before their game object. For an object
    // with two components these take 1 and 2, the object takes 3, and the next object's first
    // component takes 4.
    int64_t localID = 1;
    bool added = true;
    for (Vorla::GameObject* gameObject : objects)
    {
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            // The call stands left of the &&, so the remaining objects are still added after a
            // failure, and one failure keeps the result false.
            added = writer.AddObject(localID++, *gameObject->GetComponentAtIndex(c)) && added;
        }
        added = writer.AddObject(localID++, *gameObject) && added;
    }
    // Written while the objects are still alive, because the writer was handed the objects
    // themselves.
    const bool written = added && writer.WriteToMemory(bytes);
    for (Vorla::GameObject* gameObject : objects)
    {
        DestroyGameObject(*gameObject);
    }
    return written;
}
