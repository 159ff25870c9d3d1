#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
struct ExitButton;
struct IconButton;
struct ImageButton;
struct Level;
struct LevelObject;
struct MenuSystem;
struct Message;
struct MessageBox;

enum class LevelEditorStatus : int32_t
{
    Startup = 0,
    Editing = 1,
    // Never set: a test play runs in the shell's Preview state while the editor stays in Editing.
    Preview = 2,
};

// One custom level of the level lists.
struct CustomLevelInfo : Managed::Object
{
    Managed::String* LevelName;
    bool IsWorkshopSubscribed;

    static void Construct(CustomLevelInfo* self, Managed::String* name, bool isWorkshop);
    static CustomLevelInfo* New(Managed::String* name, bool isWorkshop);
};

// The level editor: the list of the player's custom levels (status Startup) and the editing view with
// its palette of placeable kinds (status Editing). One editor lives for the whole run; the statics
// are shared with the storage handler and the HUD. Positions are design pixels, y downwards.
struct MKLevelEditor : Managed::Object
{
    static constexpr int32_t ObjectsPerPage = 28;
    static constexpr int32_t kPaletteSlots = 26;
    static constexpr int32_t kTooltips = 5;
    static constexpr int32_t kHelpLines = 12;
    static constexpr int32_t kPaletteColumns = 7;
    static constexpr int32_t kPaletteCell = 128;
    // A level name keeps at most this many characters.
    static constexpr int32_t kMaxLevelNameLength = 36;

    bool ExactStep;
    static bool NLstartingNewLevel;
    static bool NLwaitingOnText;
    static LevelObject* NLinfoPoint;
    // Characters no level name may hold; 128 zero characters until the storage handler reads the
    // player's illegal-characters file.
    static std::u16string IllegalChars;
    static Game::LevelEditorStatus levelEditorStatus;
    LevelObject* tempActivator;
    VorlaEngine::Rect xRect;
    VorlaEngine::Rect yRect;
    bool linkCheck;
    // Per entry of the level menu, which custom folder it lists: -1 the entry that starts a new
    // level, 0 single-player, anything else multiplayer.
    static Managed::List<int32_t>* ListSPorMP;
    static MenuSystem* menuLevelEditor;
    static Managed::ArrayOf<ExitButton*>* IconButtonDelete;
    static int32_t sharedLevels;
    static Managed::String* strNumSharedLevels;
    Managed::ArrayOf<VorlaEngine::Vector2>* vecButtonTooltip;
    static VorlaEngine::Vector2 vecSharedLevels;
    static VorlaEngine::Vector2 vecSharedAlert;
    static Managed::ArrayOf<IconButton*>* IconButtonShare;
    static Managed::ArrayOf<ImageButton*>* IconButtonWorkshop;
    // One flag per entry of the level menu: the entry's level is shared to the workshop.
    static Managed::List<bool>* SharedList;
    // The menu entry whose delete button was clicked last.
    static int32_t DeleteButtonLastClicked;
    Game::MessageBox* mboxDeleteLevel;
    static Message* msgBack;
    Message* msgLoad;
    Message* msgDelete;
    Message* msgShare;
    static Game::MessageBox* mboxLevelEditorInfo;
    static Game::MessageBox* mboxInputLevelName;
    static Game::MessageBox* mboxInputText;
    static VorlaEngine::Texture2D* texButtonLinkSelect;
    static VorlaEngine::Texture2D* texArrow;
    static VorlaEngine::Texture2D* texWhite;
    static VorlaEngine::Texture2D* texP1;
    static VorlaEngine::Texture2D* texP2;
    static VorlaEngine::Texture2D* texCritterRight;
    static VorlaEngine::Texture2D* texCritterLeft;
    static VorlaEngine::Texture2D* texIconSP;
    static VorlaEngine::Texture2D* texIconMP;
    VorlaEngine::Texture2D* texTSA_720p;
    VorlaEngine::Rect rectTSA_720p;
    VorlaEngine::Rect rectArrow;
    VorlaEngine::Vector2 posArrow;
    VorlaEngine::Vector2 posArrowTemp;
    // Two pages of ObjectsPerPage slots over the same rectangles.
    Managed::ArrayOf<VorlaEngine::Rect>* rectIcon;
    bool IconWindowOpen;
    VorlaEngine::Vector2 iconWindowCenter;
    VorlaEngine::Color iconWindowColor;
    int32_t Page;
    static Level* LevelCurrent;
    LevelObject* lvlActiveObject;
    LevelObject* lvlMovingObject;
    LevelObject* lvlLinkObject;
    LevelObject* lvlTextObject;
    // The palette's templates and their captions, one per slot; never placed themselves.
    Managed::ArrayOf<LevelObject*>* iconLvlObject;
    VorlaEngine::Vector2 MP_PlayerPointer;
    VorlaEngine::Vector2 MP_PlayerPointerOrigin;
    Managed::ArrayOf<Message*>* iconLvlMsg;
    Managed::ArrayOf<Message*>* msgTooltip;
    Managed::List<Message*>* TooltipList;
    float TooltipWidth;
    float TooltipHeight;
    LevelObject* TooltipObj;
    Message* msgNextObjects;
    static Managed::String* strLevelName;
    static Managed::String* strTextEntry;
    Game::MessageBox* mboxEditorFirstTime;
    Message* msgTooMany;
    VorlaEngine::Rect rectLevelType;
    int32_t iAvailableObjects;
    // The last filtered level name.
    Managed::String* retval;
    Managed::String* strAllowed;
    VorlaEngine::Vector2 backgroundPos;
    VorlaEngine::Vector2 backgroundOrigin;

    // Requires the shell's fonts, TITLESAFEAREA and the HUD's colours and message list.
    static void Construct(MKLevelEditor* self);
    static MKLevelEditor* New();
    // Puts the class-wide fields back to their class set-up values.
    static void ResetStatics();

    // Through Content::Load, by the editor's content names in order.
    void LoadContent();
    using TextureLoader = std::function<VorlaEngine::Texture2D*(Managed::String* name)>;
    void LoadContent(const TextureLoader& load);

    static Game::LevelEditorStatus get_LevelEditorStatus() { return levelEditorStatus; }

    // Every visible, non-persistent HUD message is hidden at the next HUD drawing, and the input that
    // caused the switch is not seen again by the next status.
    static void set_LevelEditorStatus(Game::LevelEditorStatus value);

    static int32_t get_iSharedLevels() { return sharedLevels; }

    // The caption changes only while the workshop service runs, and is placed only once the font and
    // the level menu exist.
    static void set_iSharedLevels(int32_t value);

    // False for an entry outside SharedList, a negative one included.
    static bool IsShared(int32_t num);
    // The first object of LevelCurrent with that id, or null.
    static LevelObject* Fetch(int32_t i);
    static bool Exists(int32_t i);
    // Whether row `index` of the level list is a multiplayer level; false for the new-level row and
    // for a row the tags do not reach.
    static bool ListsMultiplayer(int32_t entry);

    // The row of the level list the player has selected; 0 without a list.
    static int32_t SelectedEntry();

    // The text filter of typed texts: characters outside strAllowed, then characters Font24 cannot
    // draw, are replaced one for one; with `b` (a level name) also the illegal characters, the text
    // is cut to kMaxLevelNameLength, and a name the level-name rule still refuses becomes the default
    // level name. Null gives null.
    Managed::String* Evaluatestring(Managed::String* str, bool b);

    // The filter itself, over any allowed set, illegal set and glyph test.
    static std::u16string FilterText(std::u16string_view str, bool b, std::u16string_view allowed,
                                     std::u16string_view illegal, const std::function<bool(char16_t)>& hasGlyph);

    // The ordering of objects under the cursor: the smallest draw order first. Created once.
    using DrawOrderComparison = int32_t (*)(LevelObject*, LevelObject*);
    static DrawOrderComparison GetDrawOrderComparison();

    // One frame in the level editor's game state: the modal gate, the level list (Startup) or the
    // editing view (Editing), and the creation of a new level once its name has arrived.
    void Update();
    void Draw();
    // The level list screen's frame.
    void UpdateLevelList();
    void DrawLevelList();

    // The editing view's frame: picking, placing, dragging, rotating, toggling, linking, colouring,
    // deleting, the level style and test play.
    void UpdateEditing();
    // The edited level, the hover lines (drawn by the HUD), links, player markers and palette.
    void DrawEditing();
    // Fills and places the hover lines of the object under the cursor.
    void LayoutTooltips();

    // The content names LoadContent reads, in its order.
    static std::vector<std::string> ContentNamesInLoadOrder();

private:
    // Creates the level named by retval, with a counter when the list already has that name.
    void StartNewLevel();
    // The references of the edited level to objects it no longer holds are dropped.
    void RepairReferences();
    void UpdatePalette();
    void EditUnderCursor();
    void TestPlay();
    void DrawOverlay();
    void DrawLinks();
    void DrawPalette();
    // Loads the list's row, when its file is there, into the editing view.
    void LoadRow(int32_t row);
    void UpdateRowButtons();
    void DrawRowButtons();
    void DrawTooltips();
    void BuildPalette();
    void BuildCaptions();
    void BuildHelpBox();
    void BuildLevelList();
};
} // namespace Game
