/*
 * Registers the generic set class with the managed runtime and raises the exceptions for the
 * operations the set refuses.
 */
#include "ScriptAPI/UI/IndexedSet.h"

#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/UI/UITexts.h"

namespace VorlaEngine::UI::Collections::Detail
{
Managed::Class*& IndexedSetDefinition()
{
    // A local static, so it is ready on first use, even when static initialisers call this before
    // the ones below have run.
    static Managed::Class* definition = nullptr;
    return definition;
}

namespace
{
using Set = IndexedSet<Managed::Object*>;

const bool s_Registered = []
{
    IndexedSetDefinition() =
        UI::Detail::RegisterGenericDefinition("VorlaEngine.UI.Collections", "IndexedSet`1", int32_t(sizeof(Set)),
                                              {{"m_List", Managed::Detail::OffsetOf(&Set::m_List), true},
                                               {"m_Dictionary", Managed::Detail::OffsetOf(&Set::m_Dictionary), true}});
    return true;
}();
} // namespace

void RaiseInsertNotSupported()
{
    Managed::Raise(Managed::GetCorlib().notSupported, Texts::kIndexedSetInsert);
}

void RaiseNullItem()
{
    Managed::RaiseArgumentNull("item");
}

void RaiseEnumeratorNotImplemented()
{
    Managed::Class* notImplemented = Managed::FindClass(Managed::GetCorlibImage(), "System", "NotImplementedException");
    // When the lookup finds no such class, the corlib's notSupported class is raised in its place,
    // so the call still ends in an exception.
    Managed::Raise(notImplemented != nullptr ? notImplemented : Managed::GetCorlib().notSupported,
                   Texts::kIndexedSetEnumerator);
}
} // namespace VorlaEngine::UI::Collections::Detail
