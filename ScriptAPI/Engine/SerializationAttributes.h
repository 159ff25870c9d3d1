#pragma once

#include "Platform/Managed/Corlib.h"

// The marks script-field serialization reads: VorlaEngine.SerializeField (serialize this non-public
// field), VorlaEngine.Serialization.FormerlySerializedAsAttribute (also read the field's data stored
// under an older name) and the VorlaEngine.ISerializationCallbackReceiver interface (called before a
// class's fields are written and after they are read).
namespace VorlaEngine
{
struct SerializeField : Managed::AttributeObject
{
    static void Construct(SerializeField*) {}
};

// In C++ registrations the old name is the attribute's text: `.Attribute<FormerlySerializedAsAttribute>("old")`.
struct FormerlySerializedAsAttribute : Managed::AttributeObject
{
    Managed::String* m_oldName;

    static void Construct(FormerlySerializedAsAttribute* self, Managed::String* oldName) { self->m_oldName = oldName; }

    Managed::String* get_oldName() const { return m_oldName; }
};

struct ISerializationCallbackReceiver : Managed::Object
{
};
} // namespace VorlaEngine
