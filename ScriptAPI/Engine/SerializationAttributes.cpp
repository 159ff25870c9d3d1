/*
 * Registers two sealed attribute classes and one callback interface with the managed runtime; no
 * serialization happens here.
 */
#include "ScriptAPI/Engine/SerializationAttributes.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
Managed::Class* const s_SerializeField =
    Managed::ClassBuilder<SerializeField>(kEngineImage, "VorlaEngine", "SerializeField")
        .Parent<Managed::AttributeObject>()
        .Flags(Managed::kClassSealed)
        .Constructor<&SerializeField::Construct>()
        .Register();

// The constructor stores the old name's string reference in the private m_oldName, and get_oldName
// hands that same reference back.
Managed::Class* const s_FormerlySerializedAs =
    Managed::ClassBuilder<FormerlySerializedAsAttribute>(kEngineImage, "VorlaEngine.Serialization",
                                                         "FormerlySerializedAsAttribute")
        .Parent<Managed::AttributeObject>()
        .Flags(Managed::kClassSealed)
        .Field<&FormerlySerializedAsAttribute::m_oldName>("m_oldName", Managed::kFieldPrivate)
        .Constructor<&FormerlySerializedAsAttribute::Construct>()
        .Method<&FormerlySerializedAsAttribute::get_oldName>("get_oldName")
        .Register();

// The C++ struct declares no methods, so the two callbacks exist as names and signatures in this
// registration. Both take nothing and return nothing, and an implementing class supplies the
// bodies.
Managed::Class* const s_SerializationCallbackReceiver =
    Managed::ClassBuilder<ISerializationCallbackReceiver>(kEngineImage, "VorlaEngine", "ISerializationCallbackReceiver")
        .Interface()
        .AbstractMethod<void()>("OnBeforeSerialize")
        .AbstractMethod<void()>("OnAfterDeserialize")
        .Register();
} // namespace
} // namespace VorlaEngine
