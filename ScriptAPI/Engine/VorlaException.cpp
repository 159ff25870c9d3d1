#include "ScriptAPI/Engine/VorlaException.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

namespace VorlaEngine
{
void VorlaException::Construct(VorlaException* self)
{
    Construct(self, Managed::NewString(ScriptTexts::kDefaultExceptionMessage), nullptr);
}

void VorlaException::Construct(VorlaException* self, Managed::String* message)
{
    Construct(self, message, nullptr);
}

void VorlaException::Construct(VorlaException* self, Managed::String* message, Managed::ExceptionObject* innerException)
{
    self->m_Message = message;
    self->m_InnerException = innerException;
    self->m_HResult = Result;
}

void VorlaException::Construct(VorlaException*, Managed::SerializationInfoObject*, Managed::StreamingContext) {}

namespace
{
using E = VorlaException;

Managed::Class* const s_VorlaException =
    Managed::ClassBuilder<E>(kEngineImage, "VorlaEngine", "VorlaException")
        .Parent<Managed::ExceptionObject>()
        .Serializable()
        .StaticField<int32_t>("Result", const_cast<int32_t*>(&E::Result),
                              Managed::kFieldPrivate | Managed::kFieldLiteral)
        .Constructor<static_cast<void (*)(E*)>(&E::Construct)>()
        .Constructor<static_cast<void (*)(E*, Managed::String*)>(&E::Construct)>()
        .Constructor<static_cast<void (*)(E*, Managed::String*, Managed::ExceptionObject*)>(&E::Construct)>()
        .Constructor<static_cast<void (*)(E*, Managed::SerializationInfoObject*, Managed::StreamingContext)>(
            &E::Construct)>()
        .Register();
} // namespace
} // namespace VorlaEngine
