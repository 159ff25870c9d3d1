#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstdint>

class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapTransfer;
class TypeTreeTransfer;
class SwappedReadTransfer;
class SafeReadTransfer;
struct ScriptingObject;

// What an event callback is told about its object.
enum ObjectEventKind : int32_t
{
    kObjectBecameVisible = 0,
    kObjectBecameInvisible = 1,
    kObjectWillBeDestroyed = 2,
    kAnimatorBindingsCleared = 3,
};

using ObjectEventCallback = void (*)(void* userData, Object* sender, int32_t kind);

// The root of every engine object. Objects are made only by class id through the class registry
// and deleted only through the object model (DeleteObjectNow and friends), never with `delete`:
// the destructor is protected, and the memory is freed with the label in the header word.
class Object
{
public:
    static constexpr int32_t kClassID = 0;

    // Header word layout.
    static constexpr uint32_t kMemLabelMask = 0xFFF;
    // Set by legacy animation on the transforms it binds.
    static constexpr uint32_t kAnimatedBit = 1u << 13;
    static constexpr int kHideFlagsShift = 14;
    static constexpr uint32_t kHideFlagsMask = 0x3Fu << kHideFlagsShift;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr int kClassIDShift = 21;

    explicit Object(MemLabelIdentifier label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Called on the main thread just before the object is deleted.
    virtual void CleanupBeforeDelete() {}

    // The after-load step; see ObjectAfterLoadMode for the modes in use.
    virtual void AfterLoad(int32_t mode);

    virtual void AfterRead() {}

    virtual void CheckConsistency() {}

    virtual void Reset() {}

    virtual void ResetWithContext() {}

    virtual const char* GetName() const { return ""; }

    virtual void SetName(const char* name);

    // True for classes whose object references the unused-asset collector does not follow.
    virtual bool ClassQueryA() const { return false; }

    // Stores the low 6 bits of `flags` as the hide flags.
    virtual void SetHideFlags(HideFlags flags);

    virtual int64_t GetExtraMemorySize() const { return 0; }

    virtual int32_t ClassIDOfInstance() const { return kClassID; }

    // With a wrapper: keeps it alive through a collector handle and remembers it. With none:
    // detaches the current wrapper (its native pointer is cleared) and frees the handle.
    virtual void AttachScriptingObject(ScriptingObject* wrapper);

    // True for script behaviours only.
    virtual bool ClassQueryB() const { return false; }

    // One operation per transfer kind. Object transfers no field; every serializable class
    // overrides all six and starts with its base class's transfer.
    virtual void Transfer_BinaryWrite(BinaryWriteTransfer& transfer);
    virtual void Transfer_BinaryRead(BinaryReadTransfer& transfer);
    virtual void Transfer_Remap(RemapTransfer& transfer);
    virtual void Transfer_TypeTree(TypeTreeTransfer& transfer);
    virtual void Transfer_SwappedRead(SwappedReadTransfer& transfer);
    virtual void Transfer_SafeRead(SafeReadTransfer& transfer);

    InstanceID GetInstanceID() const { return m_InstanceID; }

    MemLabelIdentifier GetMemoryLabel() const { return static_cast<MemLabelIdentifier>(m_Header & kMemLabelMask); }

    HideFlags GetHideFlags() const { return (m_Header & kHideFlagsMask) >> kHideFlagsShift; }

    bool IsPersistent() const { return (m_Header & kPersistentBit) != 0; }

    bool IsAnimated() const { return (m_Header & kAnimatedBit) != 0; }

    void SetAnimated(bool animated) { m_Header = animated ? (m_Header | kAnimatedBit) : (m_Header & ~kAnimatedBit); }

    void SetPersistentBit(bool persistent);

    // The class id written when the object was registered (0 before).
    int32_t GetClassID() const { return static_cast<int32_t>(m_Header >> kClassIDShift); }

    bool IsDerivedFrom(int32_t classID) const;
    const char* GetClassName() const;

    ScriptingObject* GetCachedScriptingObject() const { return m_ScriptingObject; }

    uint32_t GetScriptingGCHandle() const { return m_GCHandle; }

    // Event callbacks, main thread only; the newest callback runs first.
    void AddEventCallback(ObjectEventCallback callback, void* userData);
    void RemoveEventCallback(ObjectEventCallback callback, void* userData);
    bool HasEventCallback(ObjectEventCallback callback, void* userData) const;

    // Inline: most objects have no callbacks, and renderers tell theirs at every scene change.
    void InvokeEventCallbacks(int32_t kind)
    {
        if (m_EventIndex != nullptr)
        {
            RunEventCallbacks(kind);
        }
    }

    // Gives a new run-time id and registers the object; takes the object-creation lock itself.
    static void AssignNewInstanceID(Object& object);

    // Writes the class id bits, then inserts the object under its current id; the caller holds
    // the object-creation lock. False when the id cannot be registered.
    static bool RegisterWithClassID(Object& object);

    // The first half of deletion: event callbacks, map erase, CleanupBeforeDelete, id cleared,
    // script wrapper detached.
    static void UnregisterBeforeDelete(Object& object);

protected:
    virtual ~Object();

private:
    void RunEventCallbacks(int32_t kind);
    struct EventNode;

    // Registration, destruction and freeing live beside the instance-id map.
    friend struct ObjectInternals;

    void WriteClassIDBits();
    void FreeEventNodes();

    InstanceID m_InstanceID = 0;
    uint32_t m_Header = 0;
    EventNode* m_EventIndex = nullptr;
    uint32_t m_GCHandle = 0;
    ScriptingObject* m_ScriptingObject = nullptr;
};

// The empty intermediate base of game objects, components and named assets.
class EditorExtension : public Object
{
public:
    static constexpr int32_t kClassID = 18;

    explicit EditorExtension(MemLabelIdentifier label)
        : Object(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

protected:
    ~EditorExtension() override = default;
};
