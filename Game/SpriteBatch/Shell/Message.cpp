#include "Game/SpriteBatch/Shell/Message.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
void Message::Construct(Message* self)
{
    self->Visible = true;
    self->Persistent = false;
    self->ResetVisibility = false;
    self->isClickable = false;
    self->WasClicked = false;
    self->m_ClickZone = VorlaEngine::Rect();
}

namespace
{
Managed::Class* const s_Message = Managed::ClassBuilder<Message>(kGameImage, "Game", "Message")
                                      .Field<&Message::Visible>("Visible")
                                      .Field<&Message::Persistent>("Persistent")
                                      .Field<&Message::ResetVisibility>("ResetVisibility")
                                      .Field<&Message::isClickable>("isClickable")
                                      .Field<&Message::WasClicked>("WasClicked")
                                      .Field<&Message::m_ClickZone>("m_ClickZone", Managed::kFieldPrivate)
                                      .Constructor<&Message::Construct>()
                                      .Method<&Message::get_IsClickable>("get_IsClickable")
                                      .Method<&Message::get_ClickZone>("get_ClickZone")
                                      .Method<&Message::set_ClickZone>("set_ClickZone")
                                      .Register();
} // namespace

Message* Message::New()
{
    auto* message = reinterpret_cast<Message*>(Managed::NewObject(Managed::ClassOf<Message>()));
    Construct(message);
    return message;
}
} // namespace Game
