// The 2D physics part of the script behaviours' services: a handler's collision argument made from
// the module's collision report. Apart from the module so that the physics classes do not need the
// scripting bridge; it installs itself through a start-up callback.
#include "Runtime/Physics2D/Physics2DScripting.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/IPhysics2D.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>

namespace
{
// VorlaEngine.ContactPoint2D as the scripts lay it out.
struct ScriptContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    ScriptingObjectPtr collider;
    ScriptingObjectPtr otherCollider;
};

static_assert(sizeof(ScriptContactPoint2D) == 32, "the script-side value is 32 bytes");

bool StoreField(ScriptingObjectPtr target, ScriptingClassPtr klass, const char* name, const void* value, size_t size)
{
    ScriptingFieldPtr field = GetScriptingFieldFromName(klass, name);
    if (field == nullptr)
    {
        return false;
    }
    std::memcpy(reinterpret_cast<char*>(target) + GetScriptingFieldOffset(field), value, size);
    return true;
}

template <class T>
bool StoreField(ScriptingObjectPtr target, ScriptingClassPtr klass, const char* name, const T& value)
{
    return StoreField(target, klass, name, &value, sizeof(T));
}
} // namespace

ScriptingObjectPtr CreateManagedCollision2D(const Collision2DReport& report)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        return nullptr;
    }
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
    {
        return nullptr;
    }

    const bool sideA = report.sideA != 0;
    Rigidbody2D* body = sideA ? report.rigidbodyB : report.rigidbodyA;
    Collider2D* collider = sideA ? report.colliderB : report.colliderA;
    Collider2D* other = sideA ? report.colliderA : report.colliderB;
    const Vector2f normal = sideA ? Vector2f(-report.normal.x, -report.normal.y) : report.normal;
    const Vector2f velocity =
        sideA ? Vector2f(-report.relativeVelocity.x, -report.relativeVelocity.y) : report.relativeVelocity;

    ScriptingObjectPtr scriptBody = GetOrCreateScriptingWrapper(body);
    ScriptingObjectPtr scriptCollider = GetOrCreateScriptingWrapper(collider);
    ScriptingObjectPtr scriptOther = GetOrCreateScriptingWrapper(other);

    const int32_t count = report.pointCount < 0 ? 0 : (report.pointCount > 2 ? 2 : report.pointCount);
    ScriptingArrayPtr contacts = NewScriptingArray(classes.contactPoint2D, sizeof(ScriptContactPoint2D), count);
    if (contacts == nullptr)
    {
        return nullptr;
    }
    for (int32_t index = 0; index < count; ++index)
    {
        const ScriptContactPoint2D contact{report.points[index], normal, scriptCollider, scriptOther};
        std::memcpy(GetScriptingArrayElementPtr(contacts, index, sizeof(ScriptContactPoint2D)), &contact,
                    sizeof(contact));
    }

    ScriptingObjectPtr result = NewScriptingObject(classes.collision2D);
    if (result == nullptr)
    {
        return nullptr;
    }
    const bool enabled = report.enabled != 0;
    const ScriptingClassPtr klass = classes.collision2D;
    if (!StoreField(result, klass, "m_Rigidbody", scriptBody) ||
        !StoreField(result, klass, "m_Collider", scriptCollider) ||
        !StoreField(result, klass, "m_Contacts", contacts) ||
        !StoreField(result, klass, "m_RelativeVelocity", velocity) || !StoreField(result, klass, "m_Enabled", enabled))
    {
        return nullptr;
    }
    return result;
}

namespace
{
// The native collision of a 2D collision message is the dispatched report; the conversion is the
// module's, so that a program without the module converts nothing.
class Physics2DScriptServices final : public ScriptPhysicsServices
{
public:
    ScriptingObjectPtr ConvertCollision(void* nativeCollision) override
    {
        IPhysics2D* physics = GetIPhysics2D();
        if (physics == nullptr || nativeCollision == nullptr)
        {
            return nullptr;
        }
        return physics->ConvertCollisionReport(*static_cast<const Collision2DReport*>(nativeCollision));
    }
};

Physics2DScriptServices g_Physics2DScriptServices;

void InstallPhysics2DScriptServices()
{
    SetCollision2DScriptConverter(&CreateManagedCollision2D);
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.physics2D = &g_Physics2DScriptServices;
    SetMonoBehaviourServices(services);
}

void RemovePhysics2DScriptServices()
{
    if (GetCollision2DScriptConverter() == &CreateManagedCollision2D)
    {
        SetCollision2DScriptConverter(nullptr);
    }
    MonoBehaviourServices services = GetMonoBehaviourServices();
    if (services.physics2D == &g_Physics2DScriptServices)
    {
        services.physics2D = nullptr;
        SetMonoBehaviourServices(services);
    }
}

const RegisterInitCallbacksOnLoad g_Physics2DScriptServicesCallbacks(&InstallPhysics2DScriptServices,
                                                                     &RemovePhysics2DScriptServices, 1);
} // namespace
