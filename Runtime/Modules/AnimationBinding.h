#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Object;
class SharedMeshData;
struct JobBatchHandle;
struct Matrix4x4f;

// An object's run-time id, as the object model gives it.
using InstanceID = int32_t;

// What the animation module exposes to the subsystems that let clips animate their properties.
// The module is not always installed; GetIAnimation answers null then.

class IAnimationBinding;

// One resolved binding: where its value lives and how it is written. `value` is the value's
// address for the direct kinds, or whatever a handler stored when it bound (its handler word);
// `kind` 0 means unbound, and writers skip the record. The operations are the animation module's
// (Runtime/Animation/AnimationBindingCache.cpp).
struct BoundProperty
{
    void* value = nullptr;
    int32_t kind = 0;
    const IAnimationBinding* handler = nullptr;
    Object* target = nullptr;

    uint32_t GetHandlerWord() const { return uint32_t(reinterpret_cast<uintptr_t>(value)); }

    void SetHandlerWord(uint32_t word) { value = reinterpret_cast<void*>(uintptr_t(word)); }

    float GetFloat() const;
    // Whether the stored value changed (never for the game object's active state or a handler).
    bool SetFloat(float newValue) const;
    InstanceID GetObjectReference() const;
    bool SetObjectReference(InstanceID id) const;
};

// One animated property of a clip: `path` is the CRC-32 of the target's transform path below the
// animated root (0 for the root), `attribute` the CRC-32 of the property path, or for a Transform
// (class 4) 1 position, 2 rotation, 3 scale, or for a custom type the word its binding chose;
// `script` the script the property belongs to (0 for none). Stored as "GenericBinding", 24 bytes;
// 16 in memory. Its Transfer is defined in Runtime/Animation/AnimationClipBindingConstant.h.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    InstanceID script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static constexpr size_t kMinimumSerializedSize = 24;

    static const char* GetTypeString() { return "GenericBinding"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    bool operator==(const GenericBinding&) const = default;
};

static_assert(sizeof(GenericBinding) == 16);

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;

    virtual float GetFloatValue(const BoundProperty& bound) const = 0;
    virtual void SetFloatValue(const BoundProperty& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundProperty& bound, InstanceID value) const = 0;
    virtual InstanceID GetPPtrValue(const BoundProperty& bound) const = 0;
    // Whether this binding animates the attribute path; when it does, the word it chose for the
    // path is written into `binding.attribute` (nothing else of the record is touched).
    virtual bool GenerateBinding(const char* attribute, bool isObjectReferenceCurve, GenericBinding& binding) const = 0;
    // The class id of the bound value (the boolean pseudo id for flags); reads the binding's word
    // from `binding.attribute`.
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundProperty& bound) const = 0;

    // The curve attribute a serialized property path of `target` animates; empty for none.
    virtual std::string SerializedPropertyPathToCurveAttribute(Object*, const char*) const { return {}; }

    // The serialized property path of a bound index; empty for none.
    virtual std::string CurveAttributeToSerializedPropertyPath(int32_t) const { return {}; }
};

// What a skinned renderer asks of an animator: one pose matrix per mesh bone, each the skeleton
// bone's world pose brought into the root bone's space, times the bind pose when `sharedMeshData`
// is given (null asks for bone world matrices only).
struct SkinMatrixRequest
{
    Object* animator = nullptr;
    const uint16_t* skeletonIndices = nullptr;
    uint16_t rootSkeletonIndex = 0;
    int32_t boneCount = 0;
    const SharedMeshData* sharedMeshData = nullptr;
    Matrix4x4f* outputMatrices = nullptr;
};

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Hands the handler to the binding cache for its custom type (20 to 24 for the engine's own).
    virtual void RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) = 0;

    // Maps bone-name hashes to skeleton indices of the animator's avatar; false when one is
    // missing (or the animator has no avatar).
    virtual bool BindSkeletonBones(Object&, const uint32_t*, int32_t, uint16_t*) { return false; }

    // The fence of the animator's evaluation, which skin-matrix jobs follow and extend; null when
    // the animator has none.
    virtual JobBatchHandle* GetAnimatorFence(Object&) { return nullptr; }

    // Fills the request's matrices; without an animated pose it reports "no animated pose. thread
    // failure." and writes identity matrices. May run on a worker.
    virtual void SkinMatrixCallback(const SkinMatrixRequest& request);
};

// Installed by the animation module at start-up; null restores "no module".
void SetIAnimation(IAnimation* animation);
IAnimation* GetIAnimation();
