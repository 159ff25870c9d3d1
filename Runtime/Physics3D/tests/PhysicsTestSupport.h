/*
 * Gives a physics test a working manager, game objects that clean up after themselves, and a way
 * to count the reports the code makes. The fixture registers its manager before the test body
 * runs. MakeObject then notes the ID of each object it creates, and TearDown walks those IDs
 * before the manager goes. The recorder is independent of the fixture: its hooks are static
 * functions, so its records live in one global list, and two recorders alive at once would share
 * it.
 */
#pragma once

// What the 3D physics tests share: a recorder of reports, and the manager in slot 9 with game
// objects that go again when the test ends.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

struct Logged
{
    // Copied out of the hook's raw pointer, so a record does not depend on how long that buffer
    // lives.
    std::string message;
    int32_t mode;
};

inline std::vector<Logged> g_Logged;

// Records every report while it lives and keeps them off the console.
class ReportRecorder
{
public:
    ReportRecorder()
    {
        // The list outlives each recorder, so without this a test would count reports left by an
        // earlier one.
        g_Logged.clear();
        SetPreFormatHook(&Record);
        SetConsoleHook(&Quiet);
    }

    ~ReportRecorder()
    {
        SetPreFormatHook(nullptr);
        SetConsoleHook(nullptr);
    }

    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    size_t Count(const std::string& message, int32_t mode) const
    {
        size_t count = 0;
        for (const Logged& l : g_Logged)
        {
            count += l.message == message && l.mode == mode ? 1 : 0;
        }
        return count;
    }

    size_t Size() const { return g_Logged.size(); }

private:
    static void Record(const char* message, LabelledString<kMemString>&, LabelledString<kMemString>&, int32_t,
                       LabelledString<kMemString>&, int32_t&, int32_t mode)
    {
        g_Logged.push_back(Logged{message, mode});
    }

    static bool Quiet(int, const char*, va_list) { return false; }
};

inline void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The manager in slot 9 for one test, and game objects destroyed children first afterwards.
class PhysicsSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<PhysicsManager*>(CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        // The manager is registered before AfterLoad, so anything that looks it up by slot during
        // that call finds this one.
        SetManagerBySlot(kPhysicsManagerSlot, m_Manager);
        m_Manager->AfterLoad(0);
    }

    void TearDown() override
    {
        // Objects go first, while the slot still holds the manager their components may need as
        // they are destroyed.
        DestroyObjects();
        SetManagerBySlot(kPhysicsManagerSlot, nullptr);
        DeleteObjectNow(m_Manager);
    }

    void DestroyObjects()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            // IDs are kept instead of pointers because a test may destroy an object itself. The
            // lookup then finds nothing to destroy a second time.
            auto* object = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(*it));
            if (object != nullptr && !object->IsBeingDestroyed())
            {
                DestroyGameObject(*object);
            }
        }
        m_Objects.clear();
    }

    Vorla::GameObject& MakeObject(const Vector3f& position, Transform* parent = nullptr)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("body", "Transform", nullptr);
        m_Objects.push_back(object.GetInstanceID());
        auto& transform = *static_cast<Transform*>(object.GetTransform());
        if (parent != nullptr)
        {
            transform.SetParent(parent, false);
        }
        // Set after parenting, so `position` is a world position even for a child.
        transform.SetPositionAndRotation(position, Quaternionf::identity());
        return object;
    }

    template <class T>
    T& Add(Vorla::GameObject& object, const char* className)
    {
        auto* component = dynamic_cast<T*>(AddComponentByName(object, className, nullptr));
        EXPECT_NE(component, nullptr) << className;
        return *component;
    }

    static Transform& TransformOf(Vorla::Component& component)
    {
        return *static_cast<Transform*>(component.GetGameObjectPtr()->GetTransform());
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<int32_t> m_Objects;
};
