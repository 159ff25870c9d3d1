#pragma once

// The two scenes the step benchmark compares, kept beside the module so that only the module's
// folder includes the physics library: the same grid of small boxes dropped onto a ground box, once
// as Rigidbody2D game objects with a BoxCollider2D each, stepped by the module's fixed step
// (write-back into the Transforms included), and once as raw library bodies stepped directly, each awake body's pose
// then copied into an array of Transform-like records (position and quaternion) as a program drawing its bodies does.
#include <cstddef>
#include <memory>
#include <vector>

namespace Vorla
{
class GameObject;
}

class b2Body;
class b2World;

struct Physics2DStepScene
{
    int columns = 25;
    int rows = 40;
    float box = 0.5f; // edge length
    float spacing = 0.75f;
    float fixedDelta = 0.02f;
    // The raw world gets a contact listener that appends (fixture A, fixture B, begin or end)
    // records to an array emptied before each step.
    bool recordContacts = false;
};

class RawPhysics2DStepScene
{
public:
    explicit RawPhysics2DStepScene(const Physics2DStepScene& scene);
    ~RawPhysics2DStepScene();
    RawPhysics2DStepScene(const RawPhysics2DStepScene&) = delete;
    RawPhysics2DStepScene& operator=(const RawPhysics2DStepScene&) = delete;

    // One step with 8 velocity and 3 position iterations, then the poses of the awake bodies, each
    // written as a position and a rotation quaternion.
    void Step();
    size_t CountAwake() const;

    // Begin and end records the listener has appended over all steps.
    size_t CountContactRecords() const { return m_ContactRecords; }

    // The bodies' heights added up: equal in both scenes while they simulate the same.
    double SumOfHeights() const;

private:
    // Position and rotation as a Transform keeps them: a program drawing its bodies with 3D
    // transforms turns each body angle into a quaternion about z, as the module's write-back does.
    struct Pose
    {
        float x;
        float y;
        float z;
        float rotation[4];
    };

    struct ContactRecorder;

    Physics2DStepScene m_Scene;
    std::unique_ptr<ContactRecorder> m_Recorder;
    std::unique_ptr<b2World> m_World;
    size_t m_ContactRecords = 0;
    std::vector<b2Body*> m_Bodies;
    std::vector<Pose> m_Poses;
};

// Needs the engine's classes, the module's manager and world; leaves the world bare again.
class ModulePhysics2DStepScene
{
public:
    explicit ModulePhysics2DStepScene(const Physics2DStepScene& scene);
    ~ModulePhysics2DStepScene();
    ModulePhysics2DStepScene(const ModulePhysics2DStepScene&) = delete;
    ModulePhysics2DStepScene& operator=(const ModulePhysics2DStepScene&) = delete;

    void Step();
    size_t CountAwake() const;
    double SumOfHeights() const;

private:
    std::vector<Vorla::GameObject*> m_Objects;
};
