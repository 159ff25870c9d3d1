#include "ScriptAPI/UI/ObjectPool.h"

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/UI/UITexts.h"

namespace VorlaEngine::UI::Detail
{
Managed::Class*& ObjectPoolDefinition()
{
    static Managed::Class* definition = nullptr;
    return definition;
}

namespace
{
using Pool = ObjectPool<Managed::Object>;

const bool s_Registered = []
{
    ObjectPoolDefinition() =
        RegisterGenericDefinition("VorlaEngine.UI", "ObjectPool`1", int32_t(sizeof(Pool)),
                                  {{"m_Stack", Managed::Detail::OffsetOf(&Pool::m_Stack), true},
                                   {"m_ActionOnGet", Managed::Detail::OffsetOf(&Pool::m_ActionOnGet), false},
                                   {"m_ActionOnRelease", Managed::Detail::OffsetOf(&Pool::m_ActionOnRelease), false},
                                   {"<countAll>k__BackingField", Managed::Detail::OffsetOf(&Pool::m_CountAll), false}});
    return true;
}();
} // namespace

Managed::Object* NewPooledElement(Managed::Class* klass)
{
    Managed::Object* element = Managed::NewObject(klass);
    if (element == nullptr)
    {
        Managed::RaiseInvalidOperation("ObjectPool: the element cannot be made");
    }
    Managed::Object* exception = nullptr;
    Managed::RunConstructor(element, &exception);
    if (exception != nullptr)
    {
        Managed::Raise(exception);
    }
    return element;
}

void ReportDoubleRelease()
{
    Debug::LogError(Managed::NewString(Texts::kPoolDoubleRelease));
}
} // namespace VorlaEngine::UI::Detail
