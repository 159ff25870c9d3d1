/*
 * Builds the level editor's screens and keeps the state they share. Construct makes the class-wide
 * prompt boxes once, lays out the palette grid, and then builds the palette, captions, help box
 * and level list, in an order where later steps read what earlier ones placed. Textures come
 * separately through LoadContent. Much of the state is static, so a second editor replaces the
 * menu, help box and textures of the first, and ResetStatics returns it to its starting values.
 * The remaining methods change the editor's status and shared-level caption, or look things up in
 * the current level and the level list.
 */
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"

#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/Editor/LevelEditorTexts.h"
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>
#include <string>

namespace Game
{
using VorlaEngine::Rect;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;
namespace Texts = LevelEditorTexts;

bool MKLevelEditor::NLstartingNewLevel = false;
bool MKLevelEditor::NLwaitingOnText = false;
LevelObject* MKLevelEditor::NLinfoPoint = nullptr;
// Evaluatestring passes the whole string to FilterText as the illegal set. ResetStatics restores
// the same length and content.
std::u16string MKLevelEditor::IllegalChars(128, u'\0');
LevelEditorStatus MKLevelEditor::levelEditorStatus = LevelEditorStatus::Startup;
// One number per entry of the level list; ListsMultiplayer takes a value above 0 as multiplayer.
Managed::List<int32_t>* MKLevelEditor::ListSPorMP = nullptr;
MenuSystem* MKLevelEditor::menuLevelEditor = nullptr;
Managed::ArrayOf<ExitButton*>* MKLevelEditor::IconButtonDelete = nullptr;
// Change it through set_iSharedLevels, which also renews the caption and its position.
int32_t MKLevelEditor::sharedLevels = 0;
Managed::String* MKLevelEditor::strNumSharedLevels = nullptr;
Vector2 MKLevelEditor::vecSharedLevels{0.0f, 0.0f};
Vector2 MKLevelEditor::vecSharedAlert{0.0f, 0.0f};
Managed::ArrayOf<IconButton*>* MKLevelEditor::IconButtonShare = nullptr;
Managed::ArrayOf<ImageButton*>* MKLevelEditor::IconButtonWorkshop = nullptr;
// Indexed like the level list; IsShared is the bounds-checked way to read it.
Managed::List<bool>* MKLevelEditor::SharedList = nullptr;
int32_t MKLevelEditor::DeleteButtonLastClicked = 0;
Message* MKLevelEditor::msgBack = nullptr;
MessageBox* MKLevelEditor::mboxLevelEditorInfo = nullptr;
MessageBox* MKLevelEditor::mboxInputLevelName = nullptr;
MessageBox* MKLevelEditor::mboxInputText = nullptr;
Texture2D* MKLevelEditor::texButtonLinkSelect = nullptr;
Texture2D* MKLevelEditor::texArrow = nullptr;
Texture2D* MKLevelEditor::texWhite = nullptr;
Texture2D* MKLevelEditor::texP1 = nullptr;
Texture2D* MKLevelEditor::texP2 = nullptr;
Texture2D* MKLevelEditor::texCritterRight = nullptr;
Texture2D* MKLevelEditor::texCritterLeft = nullptr;
Texture2D* MKLevelEditor::texIconSP = nullptr;
Texture2D* MKLevelEditor::texIconMP = nullptr;
Level* MKLevelEditor::LevelCurrent = nullptr;
Managed::String* MKLevelEditor::strLevelName = nullptr;
Managed::String* MKLevelEditor::strTextEntry = nullptr;

namespace
{
using E = MKLevelEditor;

// The comparison the editor sorts objects under the cursor with; made on first use.
E::DrawOrderComparison s_DrawOrderComparison = nullptr;
// Whether the prompt boxes have been made.
bool s_ClassSetUp = false;

Managed::String* S(const char* text)
{
    return Managed::NewString(text);
}

// Makes the same call as NewObjectArray; only the cast differs. Use this one for value types,
// whose elements are T itself, and the other for classes, whose elements are pointers. The wrong
// one would step through the elements at the wrong size.
template <class T>
Managed::ArrayOf<T>* NewValueArray(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T>*>(Managed::NewArray(Managed::ClassOf<T>(), length));
}

template <class T>
Managed::ArrayOf<T*>* NewObjectArray(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T*>*>(Managed::NewArray(Managed::ClassOf<T>(), length));
}

// Gives an object that no constructor has run on yet; the callers here follow it with Construct or
// ConstructEditor before using it.
template <class T>
T* Allocate()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// T must have a static ConstructEditor taking the object, a rectangle and a texture number. The
// rectangle starts at (0, 0); Construct later centres it in its palette slot and keeps its size.
template <class T>
LevelObject* Template(float width, float height, int32_t texID)
{
    T* made = Allocate<T>();
    T::ConstructEditor(made, Rect(0, 0, width, height), texID);
    return made;
}

// The palette's own picture of a template: one frame of its texture in the shared set.
void OneFrame(LevelObject* object, float width, float height, int32_t texID)
{
    // The frame is measured in the texture, not in the level, so it may differ from the object's
    // rectangle: slot 24 has a 256 by 256 rectangle but a 512 by 512 frame.
    const Rect frame(0, 0, width, height);
    Animation* still = Animation::New(frame, MKMain::GetTexture(LevelStyle::Debug, texID), 1, 1, 0);
    still->animationFrame = frame;
    object->AnimationCurrent = still;
}

Message* Caption(const char* text, SpriteFont* font, VorlaEngine::Color color, HorizontalPosition h, VerticalPosition v)
{
    return Message::New(S(text), font, color, 0.0f, h, v);
}

// The class-wide values are the statics' own initial values; what needs the shell's fonts (the two
// prompt boxes) is made on the class's first construction, without touching what the storage handler
// may have loaded by then (the illegal characters, the menu's folder flags).
void SetUpClass()
{
    if (s_ClassSetUp)
    {
        return;
    }
    // Set before the boxes are made, so a nested call returns at once. ResetStatics clears it, and
    // the next editor then makes new boxes with the fonts of that moment.
    s_ClassSetUp = true;
    E::mboxInputLevelName =
        MessageBox::New(S(Texts::kLevelNamePrompt), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 512, 256);
    E::mboxInputText =
        MessageBox::New(S(Texts::kInfoTextPrompt), MKMain::Font24, MessageBoxPrompt::OkayAndCancel, 512, 256);
    // Filled only when null, so a name set before the first editor is constructed survives.
    if (E::strLevelName == nullptr)
    {
        E::strLevelName = S("");
    }
    if (E::strTextEntry == nullptr)
    {
        E::strTextEntry = S("");
    }
}

Managed::Class* const s_CustomLevelInfo = Managed::ClassBuilder<CustomLevelInfo>(kGameImage, "Game", "CustomLevelInfo")
                                              .Field<&CustomLevelInfo::LevelName>("LevelName")
                                              .Field<&CustomLevelInfo::IsWorkshopSubscribed>("IsWorkshopSubscribed")
                                              .Constructor<&CustomLevelInfo::Construct>()
                                              .Register();

// Registered during static initialisation. The string is the name the class knows a member by, so
// renaming the C++ member alone leaves that name as it was. Static fields are bound by address and
// keep working when ResetStatics assigns new values.
Managed::Class* const s_MKLevelEditor =
    Managed::ClassBuilder<MKLevelEditor>(kGameImage, "Game", "MKLevelEditor")
        .Field<&E::ExactStep>("ExactStep")
        .StaticField<bool>("NLstartingNewLevel", &E::NLstartingNewLevel)
        .StaticField<bool>("NLwaitingOnText", &E::NLwaitingOnText)
        .StaticField<LevelObject*>("NLinfoPoint", &E::NLinfoPoint)
        .StaticField<LevelEditorStatus>("levelEditorStatus", &E::levelEditorStatus, Managed::kFieldPrivate)
        .Field<&E::tempActivator>("tempActivator")
        .Field<&E::xRect>("xRect")
        .Field<&E::yRect>("yRect")
        .Field<&E::linkCheck>("linkCheck")
        .StaticField<MenuSystem*>("menuLevelEditor", &E::menuLevelEditor)
        .StaticField<Managed::List<int32_t>*>("ListSPorMP", &E::ListSPorMP)
        .StaticField<Managed::List<bool>*>("SharedList", &E::SharedList)
        .StaticField<Managed::ArrayOf<ExitButton*>*>("IconButtonDelete", &E::IconButtonDelete)
        .StaticField<int32_t>("sharedLevels", &E::sharedLevels, Managed::kFieldPrivate)
        .StaticField<Managed::String*>("strNumSharedLevels", &E::strNumSharedLevels)
        .Field<&E::vecButtonTooltip>("vecButtonTooltip")
        .StaticField<Vector2>("vecSharedLevels", &E::vecSharedLevels)
        .StaticField<Vector2>("vecSharedAlert", &E::vecSharedAlert)
        .StaticField<int32_t>("DeleteButtonLastClicked", &E::DeleteButtonLastClicked)
        .Field<&E::mboxDeleteLevel>("mboxDeleteLevel")
        .StaticField<Message*>("msgBack", &E::msgBack)
        .Field<&E::msgLoad>("msgLoad")
        .Field<&E::msgDelete>("msgDelete")
        .Field<&E::msgShare>("msgShare")
        .StaticField<MessageBox*>("mboxLevelEditorInfo", &E::mboxLevelEditorInfo)
        .StaticField<MessageBox*>("mboxInputLevelName", &E::mboxInputLevelName)
        .StaticField<MessageBox*>("mboxInputText", &E::mboxInputText)
        .StaticField<Texture2D*>("texButtonLinkSelect", &E::texButtonLinkSelect)
        .StaticField<Texture2D*>("texArrow", &E::texArrow)
        .StaticField<Texture2D*>("texWhite", &E::texWhite)
        .StaticField<Texture2D*>("texP1", &E::texP1)
        .StaticField<Texture2D*>("texP2", &E::texP2)
        .StaticField<Texture2D*>("texCritterRight", &E::texCritterRight)
        .StaticField<Texture2D*>("texCritterLeft", &E::texCritterLeft)
        .StaticField<Texture2D*>("texIconSP", &E::texIconSP)
        .StaticField<Texture2D*>("texIconMP", &E::texIconMP)
        .Field<&E::texTSA_720p>("texTSA_720p")
        .Field<&E::rectTSA_720p>("rectTSA_720p")
        .Field<&E::rectArrow>("rectArrow")
        .Field<&E::posArrow>("posArrow")
        .Field<&E::posArrowTemp>("posArrowTemp")
        .Field<&E::rectIcon>("rectIcon")
        .Field<&E::IconWindowOpen>("IconWindowOpen")
        .Field<&E::iconWindowCenter>("iconWindowCenter")
        .Field<&E::iconWindowColor>("iconWindowColor")
        .Field<&E::Page>("Page")
        .StaticField<Level*>("LevelCurrent", &E::LevelCurrent)
        .Field<&E::lvlActiveObject>("lvlActiveObject")
        .Field<&E::lvlMovingObject>("lvlMovingObject")
        .Field<&E::lvlLinkObject>("lvlLinkObject")
        .Field<&E::lvlTextObject>("lvlTextObject")
        .Field<&E::iconLvlObject>("iconLvlObject")
        .Field<&E::MP_PlayerPointer>("MP_PlayerPointer")
        .Field<&E::MP_PlayerPointerOrigin>("MP_PlayerPointerOrigin")
        .Field<&E::iconLvlMsg>("iconLvlMsg")
        .Field<&E::msgTooltip>("msgTooltip")
        .Field<&E::TooltipList>("TooltipList")
        .Field<&E::TooltipWidth>("TooltipWidth")
        .Field<&E::TooltipHeight>("TooltipHeight")
        .Field<&E::TooltipObj>("TooltipObj")
        .Field<&E::msgNextObjects>("msgNextObjects")
        .StaticField<Managed::String*>("strLevelName", &E::strLevelName)
        .StaticField<Managed::String*>("strTextEntry", &E::strTextEntry)
        .Field<&E::mboxEditorFirstTime>("mboxEditorFirstTime")
        .Field<&E::msgTooMany>("msgTooMany")
        .Field<&E::rectLevelType>("rectLevelType")
        .Field<&E::iAvailableObjects>("iAvailableObjects")
        .Field<&E::retval>("retval")
        .Field<&E::strAllowed>("strAllowed")
        .Field<&E::backgroundPos>("backgroundPos")
        .Field<&E::backgroundOrigin>("backgroundOrigin")
        .Method<&E::get_LevelEditorStatus>("get_LevelEditorStatus")
        .Method<&E::set_LevelEditorStatus>("set_LevelEditorStatus")
        .Method<&E::get_iSharedLevels>("get_iSharedLevels")
        .Method<&E::set_iSharedLevels>("set_iSharedLevels")
        .Method<&E::IsShared>("IsShared")
        .Method<&E::Fetch>("Fetch")
        .Method<&E::Exists>("Exists")
        .Method<&E::Evaluatestring>("Evaluatestring")
        .Register();
} // namespace

void CustomLevelInfo::Construct(CustomLevelInfo* self, Managed::String* name, bool isWorkshop)
{
    self->LevelName = S("");
    // Replaces the empty text at once, so a null name is stored as null.
    self->LevelName = name;
    self->IsWorkshopSubscribed = isWorkshop;
}

CustomLevelInfo* CustomLevelInfo::New(Managed::String* name, bool isWorkshop)
{
    auto* info = Allocate<CustomLevelInfo>();
    Construct(info, name, isWorkshop);
    return info;
}

MKLevelEditor* MKLevelEditor::New()
{
    auto* editor = Allocate<MKLevelEditor>();
    Construct(editor);
    return editor;
}

// The list is kept by hand: a new static needs a line here, or its value outlives the reset.
// Instance fields such as texTSA_720p are not touched.
void MKLevelEditor::ResetStatics()
{
    // Has to be cleared together with the two prompt boxes below; with the flag still set,
    // SetUpClass would return early and leave them null.
    s_ClassSetUp = false;
    s_DrawOrderComparison = nullptr;
    levelEditorStatus = LevelEditorStatus::Startup;
    NLinfoPoint = nullptr;
    menuLevelEditor = nullptr;
    IconButtonDelete = nullptr;
    IconButtonShare = nullptr;
    IconButtonWorkshop = nullptr;
    strNumSharedLevels = nullptr;
    vecSharedLevels = Vector2();
    vecSharedAlert = Vector2();
    msgBack = nullptr;
    mboxLevelEditorInfo = nullptr;
    mboxInputLevelName = nullptr;
    mboxInputText = nullptr;
    // These stay null until LoadContent runs again.
    texButtonLinkSelect = texArrow = texWhite = texP1 = texP2 = nullptr;
    texCritterRight = texCritterLeft = texIconSP = texIconMP = nullptr;
    LevelCurrent = nullptr;
    NLstartingNewLevel = false;
    NLwaitingOnText = false;
    IllegalChars.assign(128, u'\0');
    ListSPorMP = nullptr;
    SharedList = nullptr;
    sharedLevels = 0;
    DeleteButtonLastClicked = 0;
    strLevelName = nullptr;
    strTextEntry = nullptr;
}

// The shell's fonts and TITLESAFEAREA should be ready before this runs: the messages and boxes
// take their fonts here, and the palette grid is placed from the centre of that area.
void MKLevelEditor::Construct(MKLevelEditor* self)
{
    SetUpClass();
    const Vector2 centre = MKMain::TITLESAFEAREA.center();

    self->ExactStep = true;
    self->xRect = Rect();
    self->yRect = Rect();
    self->vecButtonTooltip = NewValueArray<Vector2>(3);
    self->posArrowTemp = Vector2();
    self->iconWindowCenter = Vector2();
    self->iconWindowColor = VorlaEngine::Color(1, 1, 1, 1);
    self->MP_PlayerPointer = Vector2();
    self->MP_PlayerPointerOrigin = Vector2(0, 32);
    self->msgTooltip = NewObjectArray<Message>(kTooltips);
    self->TooltipList = Managed::NewList<Message*>();
    self->mboxEditorFirstTime = MessageBox::New(S(Texts::kFirstTime), MKMain::Font48, MessageBoxPrompt::Okay, 800, 600);
    self->msgTooMany = Message::New(S(Texts::kTooMany), MKMain::Font24, MKHUD::cWhite, 3.0f, HorizontalPosition::Center,
                                    VerticalPosition::Bottom);
    self->strAllowed = Managed::NewString(std::u16string_view(Texts::kAllowedBase));

    // BuildPalette writes slots 0 to 25 and BuildCaptions reads one text per slot from a table of
    // 26, so the slot count, the templates and the captions have to change together.
    self->iAvailableObjects = kPaletteSlots;
    self->iconLvlMsg = NewObjectArray<Message>(self->iAvailableObjects);
    self->iconLvlObject = NewObjectArray<LevelObject>(self->iAvailableObjects);

    // The 62 letters and digits plus 14 extra characters make a set of 76. The underscore is among
    // the extras, so a replacement made by FilterText passes the allowed test when the text is
    // filtered again.
    const std::u16string allowed = std::u16string(Managed::StringView(self->strAllowed)) + Texts::kAllowedExtra;
    self->strAllowed = Managed::NewString(std::u16string_view(allowed));

    // Called before this editor's own captions and notices join the HUD, so it flags only messages
    // that were already there.
    set_LevelEditorStatus(LevelEditorStatus::Startup);

    self->rectArrow = Rect(centre.x, centre.y, 32, 32);
    self->posArrow = Vector2(self->rectArrow.m_XMin, self->rectArrow.m_YMin);

    // Holds two full pages. Later loops index it by palette slot, so iAvailableObjects must not
    // exceed 2 * ObjectsPerPage.
    self->rectIcon = NewValueArray<Rect>(2 * ObjectsPerPage);
    // Both pages cover the same screen area: entry k and entry ObjectsPerPage + k get equal
    // rectangles, so code that hit-tests the slots has to consider the page as well.
    for (int32_t page = 0; page < 2; ++page)
    {
        for (int32_t k = 0; k < ObjectsPerPage; ++k)
        {
            // Cells fill row by row: with n columns, k = n + 2 lands in column 2 of row 1. For a
            // centre of (640, 360), the grid's top left corner is (640 - 448, 360 - 256) = (192,
            // 104).
            const int32_t column = k % kPaletteColumns;
            const int32_t row = k / kPaletteColumns;
            (*self->rectIcon)[page * ObjectsPerPage + k] =
                Rect(centre.x - 448.0f + float(kPaletteCell * column), centre.y - 256.0f + float(kPaletteCell * row),
                     float(kPaletteCell), float(kPaletteCell));
        }
    }

    // Comes before the centring loop below, which uses each template without a null check.
    // BuildCaptions needs rectIcon, filled just above.
    self->BuildPalette();
    self->BuildCaptions();
    self->BuildHelpBox();

    self->msgTooMany->AddOutline(1.0f, MKHUD::cBlack);
    // The notice joins the HUD hidden, so it is not shown merely because an editor was made.
    self->msgTooMany->Visible = false;
    MKHUD::get_MessageList()->Add(self->msgTooMany);
    for (int32_t i = 0; i < self->iAvailableObjects; ++i)
    {
        LevelObject* object = (*self->iconLvlObject)[i];
        const Vector2 slot = (*self->rectIcon)[i].center();
        Rect& box = object->BoundingRect;
        // Moves the template so that its middle meets the slot's middle. A 128 by 64 object in a
        // slot centred on (256, 168) gets the corner (256 - 64, 168 - 32) = (192, 136). An object
        // larger than the cell reaches over its edges evenly.
        box = Rect(slot.x - box.m_Width / 2.0f, slot.y - box.m_Height / 2.0f, box.m_Width, box.m_Height);
    }

    self->BuildLevelList();
    self->mboxDeleteLevel =
        MessageBox::New(S(Texts::kDeleteConfirm), MKMain::Font48, MessageBoxPrompt::OkayAndCancel, 640, 480);
}

// The slot number is the link between a template, its caption in kPaletteCaptions and its
// rectangle in rectIcon, so inserting or reordering a slot means changing the captions to match.
void MKLevelEditor::BuildPalette()
{
    Managed::ArrayOf<LevelObject*>& slots = *iconLvlObject;
    slots[0] = Template<LevelSolidObject>(64, 64, 0);
    slots[1] = Template<LevelSolidObject>(128, 128, 1);
    slots[1]->ScaleLevelEditor = 0.8f;
    slots[2] = Template<LevelSolidObject>(128, 64, 2);
    slots[2]->ScaleLevelEditor = 0.8f;
    slots[3] = Template<LevelSolidObject>(64, 128, 3);
    slots[3]->ScaleLevelEditor = 0.8f;
    slots[4] = Template<LevelBreakableObject>(64, 64, 4);
    {
        // Built by hand because it goes through Construct, not the ConstructEditor that Template
        // calls.
        Critter* critter = Allocate<Critter>();
        Critter::Construct(critter, Rect(0, 0, 50, 60), 5);
        slots[5] = critter;
    }
    slots[6] = Template<Target>(64, 64, 6);
    slots[7] = Template<Spikes>(64, 64, 7);
    slots[8] = Template<Spring>(64, 128, 8);
    // Must follow Template, since it replaces the animation on the finished object.
    OneFrame(slots[8], 64, 128, 8);
    slots[9] = Template<BubbleMaker>(64, 64, 9);
    slots[10] = Template<Buzzsaw>(128, 128, 10);
    OneFrame(slots[10], 128, 128, 10);
    // The small buzzsaw shares texture 10 with the large one. Its rectangle is 64 by 64, but its
    // frame stays 128 by 128 to cover the same picture, and its scales are 0.5.
    slots[11] = Template<Buzzsaw>(64, 64, 10);
    slots[11]->Scale = 0.5f;
    slots[11]->ScaleLevelEditor = 0.5f;
    OneFrame(slots[11], 128, 128, 10);
    slots[12] = Template<Oildrum>(64, 96, 11);
    slots[13] = Template<Livewire>(32, 128, 13);
    slots[13]->ScaleLevelEditor = 0.65f;
    slots[13]->PositionOffsetLE.y = -32.0f;
    slots[14] = Template<Fan>(128, 64, 15);
    OneFrame(slots[14], 128, 64, 15);
    slots[14]->PositionOffsetLE = Vector2(0, 16);
    slots[14]->ScaleLevelEditor = 0.8f;
    slots[15] = Template<Button>(64, 32, 16);
    slots[15]->PositionOffsetLE = Vector2(0, 16);
    slots[16] = Template<Button>(64, 32, 22);
    slots[16]->PositionOffsetLE = Vector2(0, 16);
    slots[17] = Template<ButtonLight>(64, 64, 17);
    slots[17]->Color = VorlaEngine::Color(1, 0, 0, 1);
    slots[18] = Template<InfoPoint>(128, 128, 18);
    slots[19] = Template<Elevator>(132, 164, 19);
    slots[19]->PositionOffsetLE = Vector2(0, 4);
    slots[20] = Template<LevelColoredObject>(64, 32, 23);
    slots[21] = Template<Bomb>(64, 64, 25);
    slots[22] = Template<FireStarter>(128, 128, 26);
    OneFrame(slots[22], 128, 128, 26);
    slots[22]->PositionOffsetLE = Vector2(0, 32);
    slots[23] = Template<Zapper>(64, 64, 40);
    slots[24] = Template<BossBot>(256, 256, 48);
    OneFrame(slots[24], 512, 512, 48);
    slots[24]->ScaleLevelEditor = 0.25f;
    slots[24]->PositionOffsetLE = Vector2(0, 0);
    slots[25] = Template<StopSign>(64, 64, 59);
    // Slots 15 and 16 are both Button objects; OneTouch separates the plain button from the toggle
    // button. The casts hold only while these two slots are built as Button.
    static_cast<Button*>(slots[15])->OneTouch = true;
    static_cast<Button*>(slots[16])->OneTouch = false;
}

// Needs iAvailableObjects, iconLvlMsg, msgTooltip and rectIcon set by Construct. The messages are
// reachable both through the HUD and through the editor's own arrays, which find them by index.
void MKLevelEditor::BuildCaptions()
{
    for (int32_t i = 0; i < iAvailableObjects; ++i)
    {
        (*iconLvlMsg)[i] = Caption(Texts::kPaletteCaptions[i], MKMain::Font24, MKHUD::cWhite,
                                   HorizontalPosition::Center, VerticalPosition::Bottom);
    }
    for (int32_t i = 0; i < iAvailableObjects; ++i)
    {
        (*iconLvlMsg)[i]->AddOutline(1.0f, MKHUD::cBlack);
        MKHUD::AddMessage((*iconLvlMsg)[i]);
    }
    // kTooltips sizes msgTooltip and bounds this loop, so it must not exceed the five texts in the
    // table.
    for (int32_t k = 0; k < kTooltips; ++k)
    {
        (*msgTooltip)[k] = Message::New(S(Texts::kTooltips[k]), MKMain::Font24, MKHUD::cWhite, 0.0f, Vector2(0, 0));
        MKHUD::AddMessage((*msgTooltip)[k]);
    }

    msgNextObjects = Caption(Texts::kNextObjects, MKMain::Font30, MKHUD::cWhite, HorizontalPosition::Center,
                             VerticalPosition::Center);
    // Measured first because the next line reads Dimensions. With the grid's top at 104 and a text
    // 30 high, the caption goes to 104 - 30 - 16 = 58, leaving a gap of 16 above the slots.
    msgNextObjects->StoreDimensions();
    msgNextObjects->Position.y = (*rectIcon)[0].m_YMin - msgNextObjects->Dimensions.y - 16.0f;
    msgNextObjects->MakeClickable(MKHUD::cWhite);
    msgNextObjects->AddOutline(1.0f, MKHUD::cBlack);
    MKHUD::AddMessage(msgNextObjects);
}

// Fills a static box, so the newest editor's help box replaces the one before.
void MKLevelEditor::BuildHelpBox()
{
    auto* lines = NewObjectArray<Managed::String>(kHelpLines);
    for (int32_t i = 0; i < kHelpLines; ++i)
    {
        (*lines)[i] = S(Texts::kHelpLines[i]);
    }

    mboxLevelEditorInfo = MessageBox::New(lines, MKMain::Font18, MessageBoxPrompt::OkayAndQuit, 720, 670);
    Managed::ArrayOf<Message*>* body = mboxLevelEditorInfo->Messages;
    // The box itself stays assigned when its lines are absent; only the placing of the lines is
    // skipped.
    if (body == nullptr || body->Length() < kHelpLines)
    {
        return; // MessageBox has reported the missing font
    }
    (*body)[0]->Font = MKMain::Font24;
    (*body)[11]->Position = Vector2((*body)[8]->Position.x + 96.0f, (*body)[8]->Position.y);
    for (int32_t i = 1; i < kHelpLines; ++i)
    {
        Message* line = (*body)[i];
        line->Position = line->Position + Vector2(16, 16);
        line->AddButtons();
    }
}

// Makes the static Back caption and menu along with this editor's Load, Delete and Share captions.
// Only Back is made clickable and handed to the HUD here.
void MKLevelEditor::BuildLevelList()
{
    msgBack =
        Caption(Texts::kBack, MKMain::Font24, MKHUD::cDarkGray, HorizontalPosition::Right, VerticalPosition::Bottom);
    msgLoad =
        Caption(Texts::kLoad, MKMain::Font24, MKHUD::cDarkGray, HorizontalPosition::Left, VerticalPosition::Bottom);
    msgDelete =
        Caption(Texts::kDelete, MKMain::Font24, MKHUD::cDarkGray, HorizontalPosition::Center, VerticalPosition::Bottom);
    msgShare =
        Caption(Texts::kShare, MKMain::Font24, MKHUD::cDarkGray, HorizontalPosition::Center, VerticalPosition::Bottom);

    msgBack->MakeClickable(MKHUD::cPink);
    MKHUD::AddMessage(msgBack);
    // Widths must be stored before the captions are chained left to right. With Load at x = 64 and
    // 50 wide, Delete goes to 64 + 50 - 4 = 110; if Delete is 70 wide, Share goes to 110 + 70 - 4
    // = 176.
    msgLoad->StoreDimensions();
    msgDelete->StoreDimensions();
    // Has to come before the Share line, which starts from the new x of Delete.
    msgDelete->Position.x = msgLoad->Position.x + msgLoad->Dimensions.x - 4.0f;
    msgShare->Position.x = msgDelete->Position.x + msgDelete->Dimensions.x - 4.0f;

    const Rect& safe = MKMain::TITLESAFEAREA;
    MenuSystem* menu = MenuSystem::New(1);
    menu->set_SpriteFont(MKMain::Font24b);
    // The height of one row, measured once from a reference text. Without the font it is 0, and
    // the row pitch below is then the spacing of 16 alone.
    menu->TextHeight =
        MKMain::Font24b != nullptr
            ? MKMain::Font24b->Measurestring(Managed::NewString(std::u16string_view(HudTexts::kLineHeightReference))).y
            : 0.0f;
    menu->TextSpacing = 16.0f;
    menu->OffsetX = safe.m_XMin + 32.0f;
    menu->UpdateEntryPositions();
    menu->set_OffsetY(safe.m_YMin + 32.0f);
    menu->UpdateEntryPositions();
    const float pitch = menu->TextHeight + menu->TextSpacing;
    // For a safe area 720 high and a pitch of 46, (720 - 128) / 46 is cut to 12, less one gives 11
    // entries. The test guards the division against a pitch of 0.
    menu->MaxDisplayEntries = pitch > 0.0f ? int32_t((safe.m_Height - 128.0f) / pitch) - 1 : 0;
    // Replaces the offset of 32 set above, now that the entry count is known. In the same example
    // the list starts 720 - 46 * 12 = 168 below the safe area's top, which leaves one row free
    // under the 11 entries.
    menu->set_OffsetY(safe.m_YMin + safe.m_Height - pitch * float(menu->MaxDisplayEntries + 1));
    menu->UpdateEntryPositions();
    menu->ResetPosition();
    // Published only once it is fully laid out; until then set_iSharedLevels stores its count but
    // places no caption.
    menuLevelEditor = menu;
}

void MKLevelEditor::LoadContent()
{
    // The shell's normal path; the other overload takes the loader as an argument, so textures can
    // come from elsewhere.
    LoadContent([](Managed::String* name) { return Content::Load<Texture2D>(name); });
}

void MKLevelEditor::LoadContent(const TextureLoader& load)
{
    // Must keep the order of kTextureNames, where the left critter precedes the right and MP
    // precedes SP; a swap would load the wrong picture without an error. A missing entry would
    // leave a null pointer that the loop writes through.
    Texture2D** const slots[Texts::kTextureCount] = {
        &texButtonLinkSelect, &texArrow,        &texWhite,  &texP1,     &texP2,
        &texCritterLeft,      &texCritterRight, &texIconMP, &texIconSP, &texTSA_720p,
    };
    for (int32_t i = 0; i < Texts::kTextureCount; ++i)
    {
        *slots[i] = load(S(Texts::kTextureNames[i]));
    }
    const Vector2 centre = MKMain::TITLESAFEAREA.center();
    // Centres a 1024 by 576 frame by stepping back half its size: a centre of (640, 360) gives the
    // corner (128, 72).
    rectTSA_720p = Rect(centre.x - 512.0f, centre.y - 288.0f, 1024, 576);
}

// Reads the same table as LoadContent, so the names match its loads one for one.
std::vector<std::string> MKLevelEditor::ContentNamesInLoadOrder()
{
    return std::vector<std::string>(std::begin(Texts::kTextureNames), std::end(Texts::kTextureNames));
}

// Static, so a change applies to the whole editor. It does not hide messages itself but flags the
// visible, non-persistent ones; hidden and persistent messages keep their state.
void MKLevelEditor::set_LevelEditorStatus(Game::LevelEditorStatus value)
{
    levelEditorStatus = value;
    Managed::List<Message*>* messages = MKHUD::MessageList;
    if (messages != nullptr && messages->Count() > 0)
    {
        for (int32_t i = 0; i < messages->Count(); ++i)
        {
            Message* message = (*messages)[i];
            if (message != nullptr && message->Visible && !message->Persistent)
            {
                message->ResetVisibility = true;
            }
        }
    }
    // Runs on each call, even when the status is unchanged or the HUD has no messages.
    InputManager::StoreInputStates();
}

void MKLevelEditor::set_iSharedLevels(int32_t value)
{
    // Stored before the service check, so the count is right even when no caption can be made.
    sharedLevels = value;
    if (SteamMgr::get_Instance() != nullptr && SteamMgr::get_Instance()->get_IsRunning())
    {
        // A value of 3 with a maximum of 10 reads "3 of 10 levels shared".
        const std::string caption = std::to_string(value) + Texts::kSharedSeparator +
                                    std::to_string(SteamMgr::get_Instance()->MaxSharedLevels) + Texts::kSharedSuffix;
        strNumSharedLevels = S(caption.c_str());
    }
    // Without the service there is no caption to place.
    if (MKMain::Font24 == nullptr || menuLevelEditor == nullptr || strNumSharedLevels == nullptr)
    {
        return;
    }
    const float width = MKMain::Font24->Measurestring(strNumSharedLevels).x;
    const Rect& screen = MKMain::SCREENAREA;
    // Centred across the screen on the row of the Back caption: a text 200 wide on a screen 1280
    // wide starts at 640 - 100 = 540. Without msgBack the row is 0.
    vecSharedLevels =
        Vector2(screen.m_XMin + screen.m_Width * 0.5f - width / 2.0f, msgBack != nullptr ? msgBack->Position.y : 0.0f);
}

// A missing list or an index outside it counts as not shared; the bounds are tested before the
// element is read.
bool MKLevelEditor::IsShared(int32_t num)
{
    return SharedList != nullptr && num >= 0 && num < SharedList->Count() && (*SharedList)[num];
}

// Walks the current level's objects and returns the first whose UniqueID matches, skipping null
// entries. Null means no level, no object list or no match, so callers must check it. The index in
// the list plays no part.
LevelObject* MKLevelEditor::Fetch(int32_t i)
{
    Managed::List<LevelObject*>* objects = LevelCurrent != nullptr ? LevelCurrent->ListAllObjects : nullptr;
    if (objects == nullptr)
    {
        return nullptr;
    }
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* object = (*objects)[k];
        if (object != nullptr && object->UniqueID == i)
        {
            return object;
        }
    }
    return nullptr;
}

// Costs the same walk as Fetch; a caller that needs the object should call Fetch once and test the
// result.
bool MKLevelEditor::Exists(int32_t i)
{
    return Fetch(i) != nullptr;
}

// Entries without a list or outside its range count as single player.
bool MKLevelEditor::ListsMultiplayer(int32_t entry)
{
    return ListSPorMP != nullptr && entry >= 0 && entry < ListSPorMP->Count() && (*ListSPorMP)[entry] > 0;
}

// Gives 0 when there is no menu, which is also a valid index, so the result alone does not prove
// that an entry exists.
int32_t MKLevelEditor::SelectedEntry()
{
    return menuLevelEditor != nullptr ? menuLevelEditor->get_CurrentSelection() : 0;
}

MKLevelEditor::DrawOrderComparison MKLevelEditor::GetDrawOrderComparison()
{
    // Filled on first use and again after ResetStatics has cleared it, so callers get a comparison
    // that is not null.
    if (s_DrawOrderComparison == nullptr)
    {
        s_DrawOrderComparison = &LevelObject::CompareDrawOrder;
    }
    return s_DrawOrderComparison;
}

namespace
{
// Hands ResetStatics over during static initialisation, so this file needs no call of its own to
// take part in a reset.
const GameStaticsReset s_MKLevelEditorReset(&MKLevelEditor::ResetStatics);
} // namespace
} // namespace Game
