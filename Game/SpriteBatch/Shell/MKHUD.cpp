/*
 * Holds the HUD's shared state and the few operations that change it, then registers both classes
 * with the managed runtime under the names it uses for them. The state is static, so messages,
 * rescue notices and the open box are common to the whole game, while the blur record belongs to
 * one HUD object. The two lists start null and are made by the first call that adds to them.
 * Switching the message box goes through one setter, which keeps the box pointer and its open flag
 * in step. The two New methods allocate through the managed heap and depend on the registrations
 * near the end.
 */
#include "Game/SpriteBatch/Shell/MKHUD.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Message.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/SpriteBatch.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
Managed::List<Message*>* MKHUD::MessageList = nullptr;
Managed::List<PlusOneNotice*>* MKHUD::PlusOneList = nullptr;

// Returns the notice already listed, so the caller must not add it to PlusOneList again. Calling
// it twice with one position gives two separate notices.
PlusOneNotice* PlusOneNotice::New(VorlaEngine::Vector2 position)
{
    auto* notice = reinterpret_cast<PlusOneNotice*>(Managed::NewObject(Managed::ClassOf<PlusOneNotice>()));
    // Leaving here keeps a null entry out of the list when the allocation fails.
    if (notice == nullptr)
        return nullptr;
    notice->Position = position;
    // Whoever reads PlusOneList directly has to allow for null until the first notice has been
    // made.
    if (MKHUD::PlusOneList == nullptr)
        MKHUD::PlusOneList = Managed::NewList<PlusOneNotice*>();
    MKHUD::PlusOneList->Add(notice);
    return notice;
}

// Paired with MessageBoxOpen below: the flag is true exactly when this pointer is set, as long as
// changes go through set_CurrentMessageBox. Writing either one directly breaks the pair.
MessageBox* MKHUD::CurrentMessageBox = nullptr;
GameState MKHUD::OldState = GameState::Setup;
bool MKHUD::ShowTitleSafeArea = false;
bool MKHUD::ShowBoundingBoxes = false;
bool MKHUD::MessageBoxOpen = false;
VorlaEngine::Vector2 MKHUD::vecTitlePos;
VorlaEngine::Vector2 MKHUD::vecTitleOrigin;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKHUD::texAchievementIcon = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKHUD::texAchievement = nullptr;
VorlaEngine::Texture2D* MKHUD::texAchievementGlow = nullptr;
VorlaEngine::Texture2D* MKHUD::texAchievementLock = nullptr;
VorlaEngine::Texture2D* MKHUD::texTitleAchievements = nullptr;
VorlaEngine::Color MKHUD::cWhite(1.0f, 1.0f, 1.0f, 1.0f);
VorlaEngine::Color MKHUD::cBlack(0.0f, 0.0f, 0.0f, 1.0f);
// Channels run from 0 to 1, so byte values are divided by 255; 48 becomes about 0.188. The divisor
// must stay a float, since 48 / 255 in integers would be 0.
VorlaEngine::Color MKHUD::cDarkGray(48.0f / 255.0f, 48.0f / 255.0f, 48.0f / 255.0f, 1.0f);
VorlaEngine::Color MKHUD::cGrayMedium(177.0f / 255.0f, 177.0f / 255.0f, 177.0f / 255.0f, 1.0f);
VorlaEngine::Color MKHUD::cMaroon(0.5f, 0.0f, 0.0f, 1.0f);
VorlaEngine::Color MKHUD::cPink(155.0f / 255.0f, 33.0f / 255.0f, 33.0f / 255.0f, 1.0f);
VorlaEngine::Color MKHUD::cRed(1.0f, 0.0f, 0.0f, 1.0f);
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKHUD::texInAbout = nullptr;
VorlaEngine::Texture2D* MKHUD::texArrowUp = nullptr;
VorlaEngine::Texture2D* MKHUD::texArrowDown = nullptr;
VorlaEngine::Texture2D* MKHUD::texSteamWorkshopIcon = nullptr;
VorlaEngine::Texture2D* MKHUD::texDropdownClick = nullptr;
VorlaEngine::Texture2D* MKHUD::texButtonClick = nullptr;
VorlaEngine::Texture2D* MKHUD::texButtonLight = nullptr;
VorlaEngine::Texture2D* MKHUD::texExitClick = nullptr;
VorlaEngine::Texture2D* MKHUD::texExitLight = nullptr;

// Draws the text once per cell of a square with sides of 2 * offset + 1, so the cost grows with
// the square of the offset: 1 gives 9 draws, 2 gives 25. With 0 or a negative offset only the
// final draw at the position itself remains.
void MKHUD::DrawOutline(SpriteFont* font, Managed::String* text, VorlaEngine::Vector2 position,
                        VorlaEngine::Color color, int32_t offset)
{
    if (MKMain::SpriteBatch == nullptr || font == nullptr || text == nullptr)
    {
        return;
    }
    for (int32_t dy = -offset; dy <= offset; ++dy)
    {
        for (int32_t dx = -offset; dx <= offset; ++dx)
        {
            // The centre cell is left to the draw after the loops; drawing it here too would lay
            // the text twice on one spot, which shows with a translucent colour.
            if (dx != 0 || dy != 0)
            {
                MKMain::SpriteBatch->Drawstring(
                    font, text, VorlaEngine::Vector2(position.x + float(dx), position.y + float(dy)), color);
            }
        }
    }
    MKMain::SpriteBatch->Drawstring(font, text, position, color);
}

// Passing the box that is already current hides it and shows it again rather than doing nothing.
void MKHUD::set_CurrentMessageBox(MessageBox* box)
{
    // The old box is hidden while it is still the current one, before the pointer moves on.
    if (CurrentMessageBox != nullptr)
    {
        CurrentMessageBox->Hide();
    }
    // Pointer and flag are both updated before Show runs, so code reached from Show already sees
    // the new box as current and open.
    CurrentMessageBox = box;
    MessageBoxOpen = box != nullptr;
    if (box != nullptr)
    {
        box->Show();
    }
}

// Use this rather than the bare field when adding, because the field stays null until the first
// call here.
Managed::List<Message*>* MKHUD::get_MessageList()
{
    if (MessageList == nullptr)
    {
        MessageList = Managed::NewList<Message*>();
    }
    return MessageList;
}

// Neither null nor a message already in the list is filtered out; the message goes to the end,
// after those added earlier.
void MKHUD::AddMessage(Message* msg)
{
    get_MessageList()->Add(msg);
}

// Only records the request. Asking for A and then B leaves LastBlurred at B and raises
// BlurRequests by 2; on mobile both fields keep their values.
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
// Runs during static initialisation and ties each managed name to the C++ member at the given
// address, so a renamed or retyped member needs its entry changed as well. The strings are the
// managed names and need not match the C++ ones: the current box is registered as a private field
// with a small first letter.
Managed::Class* const s_MKHUD =
    Managed::ClassBuilder<MKHUD>(kGameImage, "Game", "MKHUD")
        .StaticField<Managed::List<Message*>*>("MessageList", &MKHUD::MessageList)
        .StaticField<Managed::List<PlusOneNotice*>*>("PlusOneList", &MKHUD::PlusOneList)
        .StaticField<MessageBox*>("currentMessageBox", &MKHUD::CurrentMessageBox, Managed::kFieldPrivate)
        .StaticField<GameState>("OldState", &MKHUD::OldState)
        .StaticField<bool>("ShowTitleSafeArea", &MKHUD::ShowTitleSafeArea)
        .StaticField<bool>("ShowBoundingBoxes", &MKHUD::ShowBoundingBoxes)
        .Field<&MKHUD::LastBlurred>("LastBlurred")
        .Field<&MKHUD::BlurRequests>("BlurRequests")
        .StaticField<bool>("MessageBoxOpen", &MKHUD::MessageBoxOpen)
        .StaticField<VorlaEngine::Vector2>("vecTitlePos", &MKHUD::vecTitlePos)
        .StaticField<VorlaEngine::Color>("cWhite", &MKHUD::cWhite)
        .StaticField<VorlaEngine::Color>("cBlack", &MKHUD::cBlack)
        .StaticField<VorlaEngine::Color>("cDarkGray", &MKHUD::cDarkGray)
        .StaticField<VorlaEngine::Color>("cGrayMedium", &MKHUD::cGrayMedium)
        .StaticField<VorlaEngine::Color>("cMaroon", &MKHUD::cMaroon)
        .StaticField<VorlaEngine::Texture2D*>("texArrowUp", &MKHUD::texArrowUp)
        .StaticField<VorlaEngine::Texture2D*>("texArrowDown", &MKHUD::texArrowDown)
        .StaticField<VorlaEngine::Texture2D*>("texSteamWorkshopIcon", &MKHUD::texSteamWorkshopIcon)
        .StaticField<VorlaEngine::Texture2D*>("texDropdownClick", &MKHUD::texDropdownClick)
        .StaticField<VorlaEngine::Texture2D*>("texButtonClick", &MKHUD::texButtonClick)
        .StaticField<VorlaEngine::Texture2D*>("texButtonLight", &MKHUD::texButtonLight)
        .StaticField<VorlaEngine::Texture2D*>("texExitClick", &MKHUD::texExitClick)
        .StaticField<VorlaEngine::Texture2D*>("texExitLight", &MKHUD::texExitLight)
        .StaticField<VorlaEngine::Color>("cPink", &MKHUD::cPink)
        .StaticField<VorlaEngine::Color>("cRed", &MKHUD::cRed)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texInAbout", &MKHUD::texInAbout)
        .StaticField<VorlaEngine::Vector2>("vecTitleOrigin", &MKHUD::vecTitleOrigin)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texAchievementIcon", &MKHUD::texAchievementIcon)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texAchievement", &MKHUD::texAchievement)
        .StaticField<VorlaEngine::Texture2D*>("texAchievementGlow", &MKHUD::texAchievementGlow)
        .StaticField<VorlaEngine::Texture2D*>("texAchievementLock", &MKHUD::texAchievementLock)
        .StaticField<VorlaEngine::Texture2D*>("texTitleAchievements", &MKHUD::texTitleAchievements)
        .Method<&MKHUD::AddMessage>("AddMessage")
        .Method<&MKHUD::DrawOutline>("DrawOutline")
        .Method<&MKHUD::DrawBlur>("DrawBlur")
        .Method<&MKHUD::set_CurrentMessageBox>("set_CurrentMessageBox")
        .Method<&MKHUD::get_CurrentMessageBox>("get_CurrentMessageBox")
        .Register();
// PlusOneNotice::New asks for this class when it allocates, so the registration has to come before
// the first notice is made.
Managed::Class* const s_PlusOneNotice = Managed::ClassBuilder<PlusOneNotice>(kGameImage, "Game", "PlusOneNotice")
                                            .Field<&PlusOneNotice::Position>("Position")
                                            .Register();
} // namespace

// A failed allocation comes back to the caller as null.
MKHUD* MKHUD::New()
{
    return reinterpret_cast<MKHUD*>(Managed::NewObject(Managed::ClassOf<MKHUD>()));
}
} // namespace Game
