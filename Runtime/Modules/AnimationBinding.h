#pragma once

#include <cstdint>

class Object;

// An object's run-time id, as the object model gives it.
using InstanceID = int32_t;

// What the animation module exposes to the subsystems that let clips animate their properties.
// The module is not always installed; GetIAnimation answers null then.

// The bound-curve record the module passes to a binding's get and set operations.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int32_t bindingKind = 0;
    // The binding's own word, kept from the generated binding by BindValue (which may rewrite it).
    uint32_t customBinding = 0;
};

// A curve's path as the module asks a binding about it.
struct GenericBinding
{
    const char* attribute = "";
    bool isObjectReferenceCurve = false;
    // A word the binding chooses, written by GenerateBinding when it accepts the path. Mutable: the
    // record is the module's question and this is the one answer field in it.
    mutable uint32_t customBinding = 0;
};

// A three-word answer of the operations a binding does not override.
struct AnimationBindingWords
{
    uint32_t words[3] = {};
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;

    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, InstanceID value) const = 0;
    virtual InstanceID GetPPtrValue(const BoundCurve& bound) const = 0;
    // Whether this binding animates the attribute.
    virtual bool GenerateBinding(const GenericBinding& binding) const = 0;
    // The class id of the bound value (the boolean pseudo id for flags).
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;

    virtual AnimationBindingWords GetSerializedProperty(const GenericBinding&) const { return {}; }

    virtual AnimationBindingWords GetBindingDescription(const BoundCurve&) const { return {}; }
};

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    virtual void RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) = 0;
};

// Installed by the animation module at start-up; null restores "no module".
void SetIAnimation(IAnimation* animation);
IAnimation* GetIAnimation();
