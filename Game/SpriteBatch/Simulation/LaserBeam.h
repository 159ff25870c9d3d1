#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"

// The laser and gravity beams: one owner holding a chain of straight segments, one per stretch
// between bounces. The laser kills the critters its beam passes over; the gravity beam lets them float.
namespace Game
{
struct puLaserBeamChild;

struct puLaserBeam : LevelObject
{
    // Bounces stop once the beam holds this many segments.
    static constexpr int32_t kMaxSegments = 9;
    // The hit test skips this much of each segment toward its tail.
    static constexpr int32_t kTailMargin = 32;

    bool GravityBeam;
    // Oldest first.
    Managed::List<puLaserBeamChild*>* Children;
    float CurrentLength;
    float MaxLength;
    float CurrentTime;
    // Game seconds before the one-second fade starts.
    float MaxTime;
    // 0 ... 255.
    float ColorAlpha;
    float LaserSpeed;
    Point tTestPoint;
    VorlaEngine::Vector2 tTestAngle;
    int32_t tTestStep;
    int32_t tUpdatesBetweenTests;
    int32_t tCurrentFrame;

    static void Construct(puLaserBeam* self);
    // A zero velocity fires straight up.
    static puLaserBeam* New(VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity, bool isGravity);

    void Update(Level* level);
    void Destroy();

private:
    void Trim();
    void HitTest(Level* level);
    void Hit(Critter* critter);
};

struct puLaserBeamChild : PhysObject
{
    static constexpr float kMaxSegmentLength = 256.0f;

    puLaserBeam* Parent;
    VorlaEngine::Rect rectLength;
    // The tail; the head is the segment's position.
    VorlaEngine::Vector2 BackPoint;
    VorlaEngine::Vector2 OldBackPoint;
    bool Frozen;
    CollisionEventHandler* eLaserCollision;

    static void Construct(puLaserBeamChild* self);
    static puLaserBeamChild* New(puLaserBeam* parent, VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity);

    void Update(Level* level);
    void Unsubcribe();
    // A wall freezes the segment and, while the beam has room, starts a reflected one.
    void EvaluateCollision(PhysObject* collider, LevelObject* collidee, VorlaEngine::Vector2 normal);
};
} // namespace Game
