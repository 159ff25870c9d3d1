#include "tools/databuilder/PlaceholderArt.h"

#include "Game/SpriteBatch/GameAssets.h"
#include "tools/databuilder/PlaceholderDrawings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>

namespace PlaceholderDrawings
{
namespace
{

enum class Art : uint8_t
{
    Flat,
    Solid,
    Block,
    Crate,
    ColouredBlock,
    OpenColouredBlock,
    Critter,
    CritterBurning,
    CritterZapped,
    CritterSingle,
    CritterHead,
    Target,
    Spikes,
    Spring,
    BubbleMaker,
    Saw,
    OilDrum,
    LiveWire,
    Fan,
    Button,
    ToggleButton,
    Lamp,
    InfoSign,
    Elevator,
    DoorPanel,
    Rope,
    EndButton,
    Bomb,
    Flame,
    Zapper,
    Beam,
    Glow,
    Boss,
    BossDrill,
    BossFlamethrower,
    BossShield,
    BossWreck,
    PowerupIcons,
    Ammo,
    StopSign,
    Backdrop,
    Prop,
    Logo,
    MenuStrip,
    SafeFrame,
    Grain,
    PadGlyph,
    KeyCap,
    Mouse,
    Banner,
    Medal,
    Lock,
    Arrow,
    Cross,
    Share,
    Highlight,
    Check,
    Star,
    Ring,
    ButtonFrame,
    Panel,
    Shadow,
    Bar,
    Speaker,
    Splat,
    Drop,
    NormalWaves,
    WaterTile,
    Splash,
    Spark,
    Bubble,
    Leaf,
    Streaks,
    Shards,
    Bone,
    Gear,
    Eyeball,
    Bolt,
    Burst,
    FireStrip,
    ElectricStrip,
    Spectrum,
    FillScale,
    Housing,
    Emblem,
    Reticle,
};

// What a name is drawn as: `variant` picks a skin, style, direction or frame set, `colour` tints.
struct Choice
{
    Art art = Art::Flat;
    int32_t variant = 0;
    ColorRGBA32 colour = Rgb(0xFFFFFF);
};

// FNV-1a: stable across runs and platforms, so a name keeps its colour.
uint32_t NameHash(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
    {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

bool Has(std::string_view name, std::string_view part)
{
    return name.find(part) != std::string_view::npos;
}

// The critter skins by sheet: the three random skins, the editor's and the charred one.
constexpr ColorRGBA32 kSkinPlaced = Rgb(0xF08A30);
constexpr ColorRGBA32 kSkins[] = {Rgb(0x68C040), Rgb(0x4C94F0), Rgb(0xF070B0)};
constexpr ColorRGBA32 kCharred = Rgb(0x2C2624);

struct CritterRow
{
    CritterPose pose;
    int32_t frames;
};

// The critter sheet's rows, 64 texels apart from y = 1, in the order the critter's animation table
// names them: walk, dead, airborne, held, dazed, still, dazed again, exploded, charred, two more
// walks and the popped eye.
constexpr CritterRow kCritterRows[] = {
    {CritterPose::Walk, 8},    {CritterPose::Dead, 1},  {CritterPose::Airborne, 4}, {CritterPose::Held, 1},
    {CritterPose::Dazed, 8},   {CritterPose::Still, 1}, {CritterPose::Dazed, 4},    {CritterPose::Exploded, 1},
    {CritterPose::Charred, 1}, {CritterPose::Walk, 8},  {CritterPose::Walk, 8},     {CritterPose::EyePopped, 1},
};
constexpr int32_t kCritterCellWidth = 64;
constexpr int32_t kCritterCellHeight = 63;
constexpr int32_t kCritterRowStep = 64;
constexpr int32_t kCritterFirstRow = 1;

Choice SheetChoice(int32_t id)
{
    switch (id)
    {
        case 0:
        case 1:
        case 2:
        case 3:
            return {Art::Block, id};
        case 4:
            return {Art::Crate, 0, Rgb(0xB07A40)};
        case 5:
            return {Art::Critter, 0, kSkinPlaced};
        case 30:
        case 31:
        case 32:
            return {Art::Critter, 0, kSkins[id - 30]};
        case 36:
            return {Art::Critter, 0, kCharred};
        case 35:
            return {Art::CritterBurning, 0, kSkinPlaced};
        case 37:
            return {Art::CritterZapped, 0, Rgb(0xB0D8FF)};
        case 6:
            return {Art::Target};
        case 7:
            return {Art::Spikes};
        case 8:
            return {Art::Spring};
        case 9:
            return {Art::BubbleMaker};
        case 10:
            return {Art::Saw};
        case 11:
            return {Art::OilDrum};
        case 13:
            return {Art::LiveWire};
        case 15:
            return {Art::Fan};
        case 16:
            return {Art::Button};
        case 22:
            return {Art::ToggleButton};
        case 17:
            return {Art::Lamp};
        case 18:
            return {Art::InfoSign};
        case 19:
            return {Art::Elevator};
        case 20:
            return {Art::DoorPanel};
        case 60:
            return {Art::DoorPanel, 1};
        case 61:
            return {Art::DoorPanel, 2};
        case 21:
            return {Art::EndButton};
        case 23:
            return {Art::ColouredBlock};
        case 55:
            return {Art::OpenColouredBlock};
        case 24:
            return {Art::Rope};
        case 25:
        case 57:
            return {Art::Bomb};
        case 26:
            return {Art::Flame};
        case 40:
            return {Art::Zapper};
        case 42:
            return {Art::Beam, 0, Rgb(0xFF3030)};
        case 53:
            return {Art::Beam, 0, Rgb(0xB040FF)};
        case 45:
            return {Art::Glow};
        case 48:
            return {Art::Boss, 0, Rgb(0x8A9AA8)};
        case 50:
            return {Art::Boss, 0, Rgb(0xA87A5A)};
        case 49:
            return {Art::BossDrill};
        case 51:
            return {Art::BossFlamethrower};
        case 52:
            return {Art::BossShield};
        case 62:
            return {Art::BossWreck};
        case 56:
            return {Art::PowerupIcons};
        case 58:
            return {Art::Ammo};
        case 59:
            return {Art::StopSign};
        case 63:
            return {Art::Backdrop, int32_t(std::size(Game::kLevelStyleNames))};
        default:
            return {}; // ids no object draws
    }
}

// "Style<Name><Suffix>": the backdrop, the four block variants, the breakable one and the prop.
bool StyleChoice(std::string_view name, Choice& choice)
{
    const std::string_view prefix = Game::kLevelStylePrefix;
    if (!name.starts_with(prefix))
    {
        return false;
    }
    name.remove_prefix(prefix.size());
    for (int32_t style = 0; style < int32_t(std::size(Game::kLevelStyleNames)); ++style)
    {
        const std::string_view styleName = Game::kLevelStyleNames[style];
        if (!name.starts_with(styleName))
        {
            continue;
        }
        const std::string_view suffix = name.substr(styleName.size());
        if (suffix == Game::kLevelStyleBaseSuffix)
        {
            choice = {Art::Backdrop, style};
            return true;
        }
        if (suffix == Game::kLevelStyleExtraSuffix)
        {
            choice = {Art::Prop, style};
            return true;
        }
        for (int32_t slot = 0; slot < int32_t(std::size(Game::kLevelStyleVariantSuffixes)); ++slot)
        {
            if (suffix == Game::kLevelStyleVariantSuffixes[slot])
            {
                choice = slot == 4 ? Choice{Art::Crate, style, Rgb(0xA07048)} : Choice{Art::Block, slot + 8 * style};
                return true;
            }
        }
    }
    return false;
}

int32_t DirectionOf(std::string_view name)
{
    if (Has(name, "Up"))
    {
        return 0;
    }
    if (Has(name, "Right"))
    {
        return 1;
    }
    if (Has(name, "Down") || Has(name, "Target") || Has(name, "Dropdown"))
    {
        return 2;
    }
    if (Has(name, "Left"))
    {
        return 3;
    }
    return 1;
}

struct NamedChoice
{
    const char* name;
    Choice choice;
};

// Names drawn one way each; prefixes and keywords below catch the families.
const NamedChoice kNamed[] = {
    {"LoadingCritter", {Art::Critter, 0, kSkins[0]}},
    {"InterlevelBackground", {Art::Backdrop, 7}},
    {"MenuBackground", {Art::Backdrop, 6}},
    {"DebugShape", {Art::Ring}},
    {"Logo", {Art::Logo, 0}},
    {"LogoBright", {Art::Logo, 1}},
    {"TitleMain", {Art::Logo, 0}},
    {"LogoWhite", {Art::Solid}},
    {"EditorWhite", {Art::Solid}},
    {"texElevatorMask", {Art::Solid}},
    {"HudPurple", {Art::Solid, 0, Rgb(0x6A3AA0)}},
    {"TitleSafeArea", {Art::SafeFrame}},
    {"EditorTitleSafe720p", {Art::SafeFrame}},
    {"EditorLinkSelect", {Art::Ring, 0, Rgb(0x40FF80)}},
    {"EditorCritterLeft", {Art::CritterSingle, 1, kSkinPlaced}},
    {"EditorCritterRight", {Art::CritterSingle, 0, kSkinPlaced}},
    {"EditorP1", {Art::CritterHead, 0, Rgb(0x4C94F0)}},
    {"EditorP2", {Art::CritterHead, 0, Rgb(0xE04848)}},
    {"EditorIconSP", {Art::CritterHead, 0, kSkinPlaced}},
    {"EditorIconMP", {Art::CritterHead, 0, Rgb(0x68C040)}},
    {"HudFace", {Art::CritterHead, 0, kSkinPlaced}},
    {"HudVolume", {Art::Speaker}},
    {"HudResetBar", {Art::Bar, 0, Rgb(0xE0A030)}},
    {"HudControlsPC", {Art::Panel, 0, Rgb(0x28324A)}},
    {"BoxFrame", {Art::ButtonFrame, 0}},
    {"BoxBackground", {Art::Panel, 0, Rgb(0x28324A)}},
    {"BoxShadow", {Art::Shadow}},
    {"FaceButton", {Art::ButtonFrame, 0}},
    {"FaceButtonLight", {Art::ButtonFrame, 1}},
    {"FaceExit", {Art::Cross}},
    {"FaceExitLight", {Art::Cross}},
    {"RowDelete", {Art::Cross}},
    {"RowShare", {Art::Share}},
    {"MarkShared", {Art::Share}},
    {"RowHighlight", {Art::Highlight}},
    {"RowSharedHighlight", {Art::Highlight}},
    {"MarkGood", {Art::Check}},
    {"MarkPerfect", {Art::Star, 0, Rgb(0xFFD530)}},
    {"MarkLock", {Art::Lock}},
    {"AchievementLock", {Art::Lock}},
    {"AchievementGlow", {Art::Glow}},
    {"AchievementIconHidden", {Art::Medal, 0, Rgb(0x707880)}},
    {"texWaveDiffuseT", {Art::WaterTile, 0, Rgb(0x2A8AD0)}},
    {"texWaveDiffuseS", {Art::WaterTile, 0, Rgb(0x4A7A50)}},
    {"texWaveDiffuseA", {Art::WaterTile, 0, Rgb(0x3A6AA0)}},
    {"texWaveNormalHeight", {Art::NormalWaves}},
    {"texWaveNormalHeightTropics", {Art::NormalWaves}},
    {"texWaterBump", {Art::NormalWaves}},
    {"texSplash01Normal", {Art::NormalWaves}},
    {"texSplash01", {Art::Splash}},
    {"texTargetShadow", {Art::Shadow}},
    {"texButtonSheathe", {Art::Housing}},
    {"texButtonLightOverlay", {Art::Glow}},
    {"texPowerupSlot", {Art::Housing}},
    {"texHateLogo", {Art::Emblem}},
    {"texBomb", {Art::Bomb}},
    {"texFire", {Art::FireStrip}},
    {"texElectricity", {Art::ElectricStrip}},
    {"texCritterShockOverlay", {Art::Bolt}},
    {"texCritterEye", {Art::Eyeball}},
    {"texBonePart01", {Art::Bone}},
    {"texColoredBlockPop", {Art::Burst}},
    {"texBossShieldSpectrum", {Art::Spectrum}},
    {"texTargetFillColor", {Art::FillScale}},
    {"texTarget", {Art::Reticle}},
    {"texTargetFillBar", {Art::Bar, 0, Rgb(0x40D060)}},
    {"texTargetFillRed", {Art::Bar, 0, Rgb(0xE03030)}},
    {"texPreviewDot", {Art::Glow, 0, Rgb(0xFFFFFF)}},
    {"texDebugVert", {Art::Glow, 0, Rgb(0xFF40FF)}},
};

// Particle and decal textures by the words in their names, first match wins.
struct KeywordChoice
{
    const char* word;
    Choice choice;
};

const KeywordChoice kKeywords[] = {
    {"BloodSpray", {Art::Splat, 0, Rgb(0xB01020, 220)}},
    {"BloodSpatter", {Art::Splat, 0, Rgb(0x9A0A18, 230)}},
    {"BloodBackground", {Art::Splat, 0, Rgb(0x8A0A14, 200)}},
    {"BloodPart", {Art::Drop, 0, Rgb(0xC01020)}},
    {"OilSpatter", {Art::Splat, 0, Rgb(0x101014, 230)}},
    {"OilPart", {Art::Drop, 0, Rgb(0x18181C)}},
    {"CharMark", {Art::Splat, 0, Rgb(0x202020, 170)}},
    {"WaterSpatter", {Art::Splat, 0, Rgb(0x4AA0F0, 170)}},
    {"WaterSpray", {Art::Splat, 0, Rgb(0x70B8FF, 150)}},
    {"WaterPart", {Art::Drop, 0, Rgb(0x4AA0F0)}},
    {"RainPart", {Art::Drop, 0, Rgb(0x90C8F0, 200)}},
    {"Smoke", {Art::Glow, 0, Rgb(0x808080, 180)}},
    {"FirePart", {Art::Glow, 0, Rgb(0xFF8020)}},
    {"Firefly", {Art::Glow, 0, Rgb(0xF0FF60)}},
    {"Snow", {Art::Glow, 0, Rgb(0xFFFFFF)}},
    {"LightGlow", {Art::Glow, 0, Rgb(0xFFF0C0)}},
    {"LightCircle", {Art::Glow, 0, Rgb(0xFFFFFF)}},
    {"ExplosionFlash", {Art::Glow, 0, Rgb(0xFFE080)}},
    {"Heat", {Art::Glow, 0, Rgb(0xC0C0C0, 120)}},
    {"Spark", {Art::Spark, 0, Rgb(0xFFD040)}},
    {"LaserImpact", {Art::Spark, 0, Rgb(0xFF4040)}},
    {"Star", {Art::Spark, 0, Rgb(0xFFF080)}},
    {"PowerupPart", {Art::Spark, 0, Rgb(0x80FFA0)}},
    {"Bubble", {Art::Bubble}},
    {"bubble", {Art::Bubble}},
    {"star", {Art::Spark, 0, Rgb(0xFFF080)}},
    {"Shockwave", {Art::Ring, 0, Rgb(0xC0F0FF, 220)}},
    {"GravityImpact", {Art::Ring, 0, Rgb(0xB040FF, 220)}},
    {"GravityPart", {Art::Ring, 0, Rgb(0xC070FF, 200)}},
    {"BullseyePart", {Art::Ring, 0, Rgb(0xFF4040)}},
    {"LeafPart01", {Art::Leaf, 0, Rgb(0x5AA030)}},
    {"LeafPart", {Art::Leaf, 0, Rgb(0xD07A20)}},
    {"WindPart", {Art::Streaks}},
    {"BrokenPart", {Art::Shards, 0, Rgb(0xA8C8D8)}},
    {"MachinePart", {Art::Gear}},
};

Choice ChoiceOf(std::string_view name)
{
    const std::string_view sheet = Game::kSheetPrefix;
    if (name.starts_with(sheet) && name.size() == sheet.size() + 2 && std::isdigit((unsigned char)name[sheet.size()]) &&
        std::isdigit((unsigned char)name[sheet.size() + 1]))
    {
        return SheetChoice((name[sheet.size()] - '0') * 10 + (name[sheet.size() + 1] - '0'));
    }
    Choice choice;
    if (StyleChoice(name, choice))
    {
        return choice;
    }
    for (const NamedChoice& named : kNamed)
    {
        if (name == named.name)
        {
            return named.choice;
        }
    }
    const uint32_t hash = NameHash(name);
    // A lively colour from the hash, so the members of one family differ.
    const ColorRGBA32 hashed(uint8_t(96 + (hash & 0x7F)), uint8_t(96 + ((hash >> 8) & 0x7F)),
                             uint8_t(96 + ((hash >> 16) & 0x7F)), 255);
    if (name.starts_with("Glyph"))
    {
        const ColorRGBA32 pads[] = {Rgb(0x40B040), Rgb(0xD03030), Rgb(0x3060D0), Rgb(0xE0B020), Rgb(0x707880)};
        const char letter = name.size() == 6 ? name[5] : 0;
        const int32_t pad = letter == 'A' ? 0 : letter == 'B' ? 1 : letter == 'X' ? 2 : letter == 'Y' ? 3 : 4;
        return {Art::PadGlyph, 0, pads[pad]};
    }
    if (name.starts_with("Key"))
    {
        return {Art::KeyCap};
    }
    if (name.starts_with("Mouse"))
    {
        return {Art::Mouse, Has(name, "Right") ? 1 : 0};
    }
    if (name.starts_with("Arrow") || name.starts_with("RowUp") || name.starts_with("RowDown") ||
        name.starts_with("RowShared") || name == "EditorArrow" || name == "FaceDropdown" || name == "texTargetArrow" ||
        name == "texPreviewArrow")
    {
        return {Art::Arrow, DirectionOf(name), name.starts_with("Row") ? Rgb(0x70B0F0) : Rgb(0xF0F0F0)};
    }
    if (name.starts_with("ScoreIcon"))
    {
        return {Art::CritterHead, 0, Has(name, "P2") ? Rgb(0xE04848) : Has(name, "P1") ? Rgb(0x4C94F0) : kSkinPlaced};
    }
    if (name.starts_with("AchievementIcon"))
    {
        return {Art::Medal, 0, hashed};
    }
    if (name.starts_with("Title") || name.starts_with("Achieve"))
    {
        return {Art::Banner, 0, Shade(hashed, 0.8f)};
    }
    if (name.starts_with("MenuBottom"))
    {
        return {Art::MenuStrip, name.back() - '0'};
    }
    if (name.starts_with("About") || name.starts_with("MultiplayerPage"))
    {
        return {Art::Panel, 0, Shade(hashed, 0.5f)};
    }
    if (name.starts_with("Grain"))
    {
        return {Art::Grain, int32_t(hash & 0x7FFFFFFF)};
    }
    if (name.starts_with("tex"))
    {
        for (const KeywordChoice& keyword : kKeywords)
        {
            if (Has(name, keyword.word))
            {
                return keyword.choice;
            }
        }
    }
    return {};
}

void AddGrid(std::vector<PlaceholderCell>& cells, int32_t x0, int32_t y0, int32_t width, int32_t height,
             int32_t columns, int32_t row, int32_t frames)
{
    for (int32_t f = 0; f < frames; ++f)
    {
        cells.push_back(
            PlaceholderCell{x0 + (f % columns) * width, y0 + (f / columns) * height, width, height, row, f});
    }
}

std::vector<PlaceholderCell> CellsOf(const Choice& choice, int32_t width, int32_t height)
{
    std::vector<PlaceholderCell> cells;
    switch (choice.art)
    {
        case Art::Critter:
            for (int32_t row = 0; row < int32_t(std::size(kCritterRows)); ++row)
            {
                AddGrid(cells, 0, kCritterFirstRow + row * kCritterRowStep, kCritterCellWidth, kCritterCellHeight, 8,
                        row, kCritterRows[row].frames);
            }
            break;
        case Art::CritterBurning:
        case Art::CritterZapped:
        case Art::FireStrip:
            AddGrid(cells, 0, choice.art == Art::FireStrip ? 0 : 1, 128, 128, 8, 0, 8);
            break;
        case Art::ElectricStrip:
            AddGrid(cells, 0, 0, 64, 512, 8, 0, 8);
            break;
        case Art::Spring:
            AddGrid(cells, 0, 0, 64, 128, 8, 0, 1);
            AddGrid(cells, 0, 256, 64, 128, 8, 1, 8);
            break;
        case Art::Saw:
            AddGrid(cells, 0, 0, 128, 128, 4, 0, 4);
            AddGrid(cells, 0, 128, 128, 128, 4, 1, 4);
            break;
        case Art::Fan:
            AddGrid(cells, 0, 0, 128, 64, 2, 0, 2);
            break;
        case Art::Boss:
            for (int32_t row = 0; row < 4; ++row)
            {
                AddGrid(cells, 0, row * 512, 512, 512, 4, row, 4);
            }
            break;
        case Art::BossShield:
        case Art::BossWreck:
            AddGrid(cells, 0, 0, 512, 512, 4, 0, 4);
            break;
        case Art::BossDrill:
            AddGrid(cells, 0, 0, 128, 256, 4, 0, 4);
            break;
        case Art::PowerupIcons:
            // Fireball, laser, gravity and bomb over shockwave, oil and water.
            AddGrid(cells, 0, 0, 128, 128, 4, 0, 7);
            break;
        default:
            cells.push_back(PlaceholderCell{0, 0, width, height, 0, 0});
            return cells;
    }
    // A sheet made at another size keeps the cells that fit it.
    std::erase_if(cells, [&](const PlaceholderCell& c) { return c.x + c.width > width || c.y + c.height > height; });
    return cells;
}

void PaintFlat(PlaceholderCanvas& canvas, std::string_view name)
{
    const uint32_t hash = NameHash(name);
    // Kept in the upper half of each channel, so the dark lines always show.
    const auto byte = [](uint32_t bits)
    {
        return uint8_t((0.5f + float(bits & 0x7F) / 255.0f) * 255.0f + 0.5f);
    };
    canvas.Fill(ColorRGBA32(byte(hash), byte(hash >> 8), byte(hash >> 16), 255));
    const ColorRGBA32 line(26, 26, 26, 255);
    const float w = float(canvas.Width());
    const float h = float(canvas.Height());
    canvas.StrokeRect(0, 0, w, h, 1, line);
    for (int32_t x = 0; x < canvas.Width(); ++x)
    {
        // Rising from the bottom-left corner, as the texture's rows run bottom up.
        const float y = h - 1.0f - float(int64_t(x) * canvas.Height() / canvas.Width());
        canvas.FillRect(float(x), y, float(x + 1), y + 1, line);
    }
}

void DrawCell(PlaceholderCanvas& canvas, const Choice& c, const PlaceholderCell& cell)
{
    const Box box{float(cell.x), float(cell.y), float(cell.width), float(cell.height)};
    switch (c.art)
    {
        case Art::Flat:
            break;
        case Art::Solid:
            canvas.Fill(c.colour);
            break;
        case Art::Block:
        {
            // Stone, moss, clay, slate: the slot picks the pattern, the style the colour.
            const ColorRGBA32 stones[] = {Rgb(0x8A8F9A), Rgb(0xB8905A), Rgb(0xA06A48), Rgb(0x5A7A50),
                                          Rgb(0x6A9A5A), Rgb(0x5A6070), Rgb(0x7A8898)};
            const int32_t style = c.variant / 8;
            const int32_t slot = c.variant % 8;
            ColorRGBA32 stone = stones[std::min(style, int32_t(std::size(stones)) - 1)];
            stone = Shade(stone, 0.85f + 0.1f * float(slot));
            Block(canvas, box, stone, slot);
            break;
        }
        case Art::Crate:
            Crate(canvas, box, c.colour);
            break;
        case Art::ColouredBlock:
        case Art::OpenColouredBlock:
            ColouredBlock(canvas, box, c.art == Art::ColouredBlock);
            break;
        case Art::Critter:
        {
            const CritterRow& row = kCritterRows[size_t(cell.row)];
            // The sheet's three walks are its first row and the two after the charred one.
            const int32_t gait = cell.row == 9 ? 1 : cell.row == 10 ? 2 : 0;
            Critter(canvas, box, c.colour, row.pose, cell.frame, row.frames, false, gait);
            break;
        }
        case Art::CritterBurning:
            Critter(canvas, box, c.colour, CritterPose::Burning, cell.frame, 8);
            break;
        case Art::CritterZapped:
            Critter(canvas, box, c.colour, CritterPose::Zapped, cell.frame, 8);
            break;
        case Art::CritterSingle:
            Critter(canvas, box, c.colour, CritterPose::Still, 0, 1, c.variant == 1);
            break;
        case Art::CritterHead:
            CritterHead(canvas, box, c.colour);
            break;
        case Art::Target:
            Target(canvas, box);
            break;
        case Art::Spikes:
            Spikes(canvas, box);
            break;
        case Art::Spring:
            // At rest on the first row; the release leaps out and settles back over its eight frames.
            Spring(canvas, box, cell.row == 0 ? 0.0f : std::sin(3.14159265f * float(cell.frame + 1) / 9.0f));
            break;
        case Art::BubbleMaker:
            BubbleMaker(canvas, box);
            break;
        case Art::Saw:
            Saw(canvas, box, cell.frame, cell.row == 1);
            break;
        case Art::OilDrum:
            OilDrum(canvas, box);
            break;
        case Art::LiveWire:
            LiveWire(canvas, box);
            break;
        case Art::Fan:
            Fan(canvas, box, cell.frame);
            break;
        case Art::Button:
        case Art::ToggleButton:
            Button(canvas, box, c.art == Art::ToggleButton);
            break;
        case Art::Lamp:
            Lamp(canvas, box);
            break;
        case Art::InfoSign:
            InfoSign(canvas, box);
            break;
        case Art::Elevator:
            Elevator(canvas, box);
            break;
        case Art::DoorPanel:
        {
            // The two halves of the elevator's doors meet in the middle of their sheets.
            Box panel = box;
            if (c.variant != 0)
            {
                panel = Box{c.variant == 1 ? box.CentreX() - box.w * 0.26f : box.CentreX(), box.y + box.h * 0.18f,
                            box.w * 0.26f, box.h * 0.64f};
            }
            DoorPanel(canvas, panel);
            break;
        }
        case Art::Rope:
            Rope(canvas, box);
            break;
        case Art::EndButton:
            EndButton(canvas, box);
            break;
        case Art::Bomb:
            Bomb(canvas, box);
            break;
        case Art::Flame:
            Flame(canvas, box, 0);
            break;
        case Art::Zapper:
            Zapper(canvas, box);
            break;
        case Art::Beam:
            Beam(canvas, box, c.colour);
            break;
        case Art::Glow:
            canvas.SoftDot(box.CentreX(), box.CentreY(), std::min(box.w, box.h) / 2.0f, c.colour);
            break;
        case Art::Boss:
            Boss(canvas, box, cell.row, cell.frame, c.colour);
            break;
        case Art::BossDrill:
            BossDrill(canvas, box, cell.frame);
            break;
        case Art::BossFlamethrower:
            BossFlamethrower(canvas, box);
            break;
        case Art::BossShield:
            BossShield(canvas, box, cell.frame);
            break;
        case Art::BossWreck:
            BossWreck(canvas, box, cell.frame);
            break;
        case Art::PowerupIcons:
            PowerupIcon(canvas, box, cell.frame);
            break;
        case Art::Ammo:
            Ammo(canvas, box);
            break;
        case Art::StopSign:
            StopSign(canvas, box);
            break;
        case Art::Backdrop:
            Backdrop(canvas, box, c.variant);
            break;
        case Art::Prop:
            Prop(canvas, box, c.variant);
            break;
        case Art::Logo:
            Logo(canvas, box, c.variant == 1);
            break;
        case Art::MenuStrip:
            MenuStrip(canvas, box, c.variant);
            break;
        case Art::SafeFrame:
            SafeFrame(canvas, box);
            break;
        case Art::Grain:
            Grain(canvas, box, uint32_t(c.variant));
            break;
        case Art::PadGlyph:
            PadGlyph(canvas, box, c.colour);
            break;
        case Art::KeyCap:
            KeyCap(canvas, box);
            break;
        case Art::Mouse:
            Mouse(canvas, box, c.variant);
            break;
        case Art::Banner:
            Banner(canvas, box, c.colour);
            break;
        case Art::Medal:
            Medal(canvas, box, c.colour);
            break;
        case Art::Lock:
            Lock(canvas, box);
            break;
        case Art::Arrow:
            Arrow(canvas, box, c.variant, c.colour);
            break;
        case Art::Cross:
            Cross(canvas, box);
            break;
        case Art::Share:
            Share(canvas, box);
            break;
        case Art::Highlight:
            Highlight(canvas, box);
            break;
        case Art::Check:
            Check(canvas, box);
            break;
        case Art::Star:
            Star(canvas, box, c.colour);
            break;
        case Art::Ring:
            Ring(canvas, box, c.colour);
            break;
        case Art::ButtonFrame:
            ButtonFrame(canvas, box, c.variant == 1);
            break;
        case Art::Panel:
            Panel(canvas, box, c.colour);
            break;
        case Art::Shadow:
            Shadow(canvas, box);
            break;
        case Art::Bar:
            Bar(canvas, box, c.colour);
            break;
        case Art::Speaker:
            Speaker(canvas, box);
            break;
        case Art::Splat:
            Splat(canvas, box, c.colour, uint32_t(c.colour.r) << 8 | c.colour.a);
            break;
        case Art::Drop:
            Drop(canvas, box, c.colour);
            break;
        case Art::NormalWaves:
            NormalWaves(canvas, box);
            break;
        case Art::WaterTile:
            WaterTile(canvas, box, c.colour);
            break;
        case Art::Splash:
            Splash(canvas, box);
            break;
        case Art::Spark:
            Spark(canvas, box, c.colour);
            break;
        case Art::Bubble:
            Bubble(canvas, box);
            break;
        case Art::Leaf:
            Leaf(canvas, box, c.colour);
            break;
        case Art::Streaks:
            Streaks(canvas, box);
            break;
        case Art::Shards:
            Shards(canvas, box, c.colour);
            break;
        case Art::Bone:
            Bone(canvas, box);
            break;
        case Art::Gear:
            Gear(canvas, box);
            break;
        case Art::Eyeball:
            Eyeball(canvas, box);
            break;
        case Art::Bolt:
            Bolt(canvas, box, 0xB017u);
            break;
        case Art::Burst:
            Burst(canvas, box);
            break;
        case Art::FireStrip:
            Flame(canvas, box, cell.frame);
            break;
        case Art::ElectricStrip:
            Bolt(canvas, box, 0xE1Eu + uint32_t(cell.frame) * 7919u);
            break;
        case Art::Spectrum:
            Spectrum(canvas, box);
            break;
        case Art::FillScale:
            FillScale(canvas, box);
            break;
        case Art::Housing:
            Housing(canvas, box);
            break;
        case Art::Emblem:
            Emblem(canvas, box);
            break;
        case Art::Reticle:
            Reticle(canvas, box);
            break;
    }
}
} // namespace
} // namespace PlaceholderDrawings

std::vector<PlaceholderCell> PlaceholderCells(std::string_view name, int32_t width, int32_t height)
{
    return PlaceholderDrawings::CellsOf(PlaceholderDrawings::ChoiceOf(name), width, height);
}

bool HasPlaceholderDrawing(std::string_view name)
{
    return PlaceholderDrawings::ChoiceOf(name).art != PlaceholderDrawings::Art::Flat;
}

PlaceholderCanvas PaintPlaceholderArt(std::string_view name, int32_t width, int32_t height)
{
    PlaceholderCanvas canvas(width, height);
    if (width <= 0 || height <= 0)
    {
        return canvas;
    }
    using namespace PlaceholderDrawings;
    const Choice choice = ChoiceOf(name);
    if (choice.art == Art::Flat)
    {
        PaintFlat(canvas, name);
        return canvas;
    }
    for (const PlaceholderCell& cell : CellsOf(choice, width, height))
    {
        canvas.SetClip(cell.x, cell.y, cell.x + cell.width, cell.y + cell.height);
        DrawCell(canvas, choice, cell);
    }
    canvas.ResetClip();
    return canvas;
}
