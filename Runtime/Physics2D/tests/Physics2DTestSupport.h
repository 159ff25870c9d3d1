#pragma once

// What the 2D physics tests share: the module's manager and the two managers it reads (2D physics
// settings, time) made once for the executable, and a fixture that makes game objects with bodies,
// steps the world and takes everything down again, leaving the world bare and the settings default.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/ComponentCreation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

class Physics2DManager;
class Physics2DSettings;
class Rigidbody2D;
class Transform;
class b2Body;

namespace Vorla
{
class GameObject;
}

// A component of class T added with the classes it requires.
template <class T>
T& AddComponentOf(Vorla::GameObject& object)
{
    EngineString error;
    auto* component = dynamic_cast<T*>(AddComponentWithRequirements(object, T::kClassID, nullptr, error));
    EXPECT_NE(component, nullptr) << error.c_str();
    return *component;
}

inline Quaternionf AboutAxis(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// The module as engine start-up brings it up: the manager installed, settings and time in their slots.
class Physics2DModuleStep
{
public:
    Physics2DModuleStep();
    ~Physics2DModuleStep();
    Physics2DModuleStep(const Physics2DModuleStep&) = delete;
    Physics2DModuleStep& operator=(const Physics2DModuleStep&) = delete;
};

class Physics2DTest : public testing::Test
{
protected:
    void TearDown() override;

    // A new active game object with a Transform (under `parent` when given) at the pose.
    Vorla::GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
                                  const Quaternionf& rotation = Quaternionf::identity(), Transform* parent = nullptr);
    // A Rigidbody2D added from code to the game object.
    Rigidbody2D& AddBody(Vorla::GameObject& object);
    Rigidbody2D& MakeBody(const char* name, const Vector3f& position = Vector3f(0, 0, 0), Transform* parent = nullptr);
    // A solid box fixture (density 1) put on the body through the library, with the mass rule applied.
    static void AddBox(b2Body& body, float halfWidth, float halfHeight, const Vector2f& centre = Vector2f(0, 0),
                       bool sensor = false);
    // A static ground box on the world's ground body.
    void AddGroundBox(float halfWidth, float halfHeight, const Vector2f& centre);

    static Transform& TransformOf(Vorla::GameObject& object);
    static Transform& TransformOf(Rigidbody2D& body);
    static Physics2DManager& Manager();
    static Physics2DSettings& Settings();
    static void Step(int count = 1);

private:
    std::vector<int32_t> m_Objects; // instance ids: a parent's destruction may have taken a child
    bool m_GroundFixtures = false;
};
