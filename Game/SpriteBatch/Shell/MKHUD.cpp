#include "Game/SpriteBatch/Shell/MKHUD.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Message.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game
{
Managed::List<Message*>* MKHUD::MessageList = nullptr;
Managed::List<PlusOneNotice*>* MKHUD::PlusOneList = nullptr;

PlusOneNotice* PlusOneNotice::New(VorlaEngine::Vector2 position)
{
    auto* notice = reinterpret_cast<PlusOneNotice*>(Managed::NewObject(Managed::ClassOf<PlusOneNotice>()));
    if (notice == nullptr)
        return nullptr;
    notice->Position = position;
    if (MKHUD::PlusOneList == nullptr)
        MKHUD::PlusOneList = Managed::NewList<PlusOneNotice*>();
    MKHUD::PlusOneList->Add(notice);
    return notice;
}

MessageBox* MKHUD::CurrentMessageBox = nullptr;
VorlaEngine::Texture2D* MKHUD::texIconButtonUp = nullptr;
VorlaEngine::Texture2D* MKHUD::texIconButtonDown = nullptr;
VorlaEngine::Texture2D* MKHUD::texIconButtonHighlight = nullptr;
VorlaEngine::Texture2D* MKHUD::texIconButtonShare = nullptr;
VorlaEngine::Texture2D* MKHUD::texWorkshopButtonUp = nullptr;
VorlaEngine::Texture2D* MKHUD::texWorkshopButtonDown = nullptr;
VorlaEngine::Texture2D* MKHUD::texWorkshopButtonHighlight = nullptr;
GameState MKHUD::OldState = GameState::Setup;
bool MKHUD::ShowTitleSafeArea = false;
bool MKHUD::ShowBoundingBoxes = false;

void MKHUD::set_CurrentMessageBox(MessageBox* box)
{
    if (CurrentMessageBox != nullptr)
    {
        CurrentMessageBox->Hide();
    }
    CurrentMessageBox = box;
    if (box != nullptr)
    {
        box->Show();
    }
}

Managed::List<Message*>* MKHUD::get_MessageList()
{
    if (MessageList == nullptr)
    {
        MessageList = Managed::NewList<Message*>();
    }
    return MessageList;
}

void MKHUD::DrawBlur(Message* message)
{
    if (XNAGame::get_IsMobile())
    {
        return;
    }
    LastBlurred = message;
    ++BlurRequests;
}

namespace
{
Managed::Class* const s_MKHUD =
    Managed::ClassBuilder<MKHUD>(kGameImage, "Game", "MKHUD")
        .StaticField<Managed::List<Message*>*>("MessageList", &MKHUD::MessageList)
        .StaticField<Managed::List<PlusOneNotice*>*>("PlusOneList", &MKHUD::PlusOneList)
        .StaticField<MessageBox*>("currentMessageBox", &MKHUD::CurrentMessageBox, Managed::kFieldPrivate)
        .StaticField<GameState>("OldState", &MKHUD::OldState)
        .StaticField<bool>("ShowTitleSafeArea", &MKHUD::ShowTitleSafeArea)
        .StaticField<bool>("ShowBoundingBoxes", &MKHUD::ShowBoundingBoxes)
        .StaticField<VorlaEngine::Texture2D*>("texIconButtonUp", &MKHUD::texIconButtonUp)
        .StaticField<VorlaEngine::Texture2D*>("texIconButtonDown", &MKHUD::texIconButtonDown)
        .StaticField<VorlaEngine::Texture2D*>("texIconButtonHighlight", &MKHUD::texIconButtonHighlight)
        .StaticField<VorlaEngine::Texture2D*>("texIconButtonShare", &MKHUD::texIconButtonShare)
        .StaticField<VorlaEngine::Texture2D*>("texWorkshopButtonUp", &MKHUD::texWorkshopButtonUp)
        .StaticField<VorlaEngine::Texture2D*>("texWorkshopButtonDown", &MKHUD::texWorkshopButtonDown)
        .StaticField<VorlaEngine::Texture2D*>("texWorkshopButtonHighlight", &MKHUD::texWorkshopButtonHighlight)
        .Field<&MKHUD::LastBlurred>("LastBlurred")
        .Field<&MKHUD::BlurRequests>("BlurRequests")
        .Method<&MKHUD::DrawBlur>("DrawBlur")
        .Method<&MKHUD::set_CurrentMessageBox>("set_CurrentMessageBox")
        .Method<&MKHUD::get_CurrentMessageBox>("get_CurrentMessageBox")
        .Register();
Managed::Class* const s_PlusOneNotice = Managed::ClassBuilder<PlusOneNotice>(kGameImage, "Game", "PlusOneNotice")
                                            .Field<&PlusOneNotice::Position>("Position")
                                            .Register();
} // namespace

MKHUD* MKHUD::New()
{
    return reinterpret_cast<MKHUD*>(Managed::NewObject(Managed::ClassOf<MKHUD>()));
}
} // namespace Game
