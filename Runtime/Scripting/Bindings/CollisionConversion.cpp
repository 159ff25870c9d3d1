/*
 * Builds the script-side collision object from a native collision record, as seen by the party it
 * is delivered to. The script classes and their fields are looked up first, so a missing one gives
 * null before anything is created. Velocity, wrappers and the contact array are then prepared as
 * locals and copied into the new object by field position.
 */
#include "Runtime/Scripting/Bindings/CollisionConversion.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>
#include <vector>

namespace
{
// VorlaEngine.ContactPoint as the scripts lay it out.
struct ScriptContactPoint
{
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderID;
    int32_t otherColliderID;
};

// Two vectors of 12 bytes and two ids of 4 bytes make 32. Contacts are copied into the script
// array as raw bytes, so a different size would shift each element after the first.
static_assert(sizeof(ScriptContactPoint) == 32, "the script-side value is 32 bytes");

int32_t CollisionColliderID(const Object* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}

void CollisionStoreField(ScriptingObjectPtr target, ScriptingFieldPtr field, const void* value, size_t size)
{
    // A raw copy with no type check: size must be that of the field's own type, or neighbouring
    // fields are overwritten.
    std::memcpy(reinterpret_cast<char*>(target) + GetScriptingFieldOffset(field), value, size);
}
} // namespace

ScriptingObjectPtr ConvertCollisionToScript(const PhysicsCollision& collision)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        return nullptr;
    }
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
    {
        return nullptr;
    }
    std::vector<ScriptingFieldPtr> fields;
    GetScriptingClassFields(classes.collision, fields);
    // Fields are filled by index, not by name, so the script class must list velocity, body,
    // collider and contacts in that order.
    if (fields.size() < 4)
    {
        return nullptr;
    }

    const bool reversed = collision.reversed;
    // Picks the other party: the receiver is index 0 normally and index 1 when reversed.
    const int party = reversed ? 0 : 1;
    Vector3f velocity = collision.relativeVelocity;
    // Velocity is negated for the unreversed view, while contact normals below are negated for the
    // reversed one. The two conditions are opposite on purpose of the record's layout, so they
    // can't be merged.
    if (!reversed)
    {
        velocity = Vector3f(-velocity.x, -velocity.y, -velocity.z);
    }
    ScriptingObjectPtr rigidBody = GetOrCreateScriptingWrapper(collision.rigidBodies[party]);
    ScriptingObjectPtr collider = GetOrCreateScriptingWrapper(collision.colliders[party]);

    const int32_t count = collision.contactCount > 0 ? collision.contactCount : 0;
    ScriptingArrayPtr contacts = NewScriptingArray(classes.contactPoint, sizeof(ScriptContactPoint), count);
    int32_t index = 0;
    // Stops at the shorter of list and count: with a count of 3 and five nodes, the last two are
    // ignored.
    for (const PhysicsContactNode* node = collision.contacts; node != nullptr && index < count; node = node->next)
    {
        ScriptContactPoint contact;
        contact.point = node->point;
        if (reversed)
        {
            contact.normal = Vector3f(-node->normal.x, -node->normal.y, -node->normal.z);
            contact.thisColliderID = CollisionColliderID(node->colliders[1]);
            contact.otherColliderID = CollisionColliderID(node->colliders[0]);
        }
        else
        {
            contact.normal = node->normal;
            contact.thisColliderID = CollisionColliderID(node->colliders[0]);
            contact.otherColliderID = CollisionColliderID(node->colliders[1]);
        }
        std::memcpy(GetScriptingArrayElementPtr(contacts, index, sizeof(ScriptContactPoint)), &contact,
                    sizeof(contact));
        ++index;
    }

    ScriptingObjectPtr result = NewScriptingObject(classes.collision);
    CollisionStoreField(result, fields[0], &velocity, sizeof(velocity));
    CollisionStoreField(result, fields[1], &rigidBody, sizeof(rigidBody));
    CollisionStoreField(result, fields[2], &collider, sizeof(collider));
    CollisionStoreField(result, fields[3], &contacts, sizeof(contacts));
    return result;
}
