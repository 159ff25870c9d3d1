/*
 * Decides from an asset's name alone which drawing it gets, in which variant and colour.
 * ArtChoiceOf tries its rules from the narrowest to the widest: numbered sheets, level style
 * names, exact names from a table, name prefixes, and last keywords within names that start with
 * "tex". The first rule that matches ends the search, so the order of the rules and of the keyword
 * table is part of the result. Banner choices carry a number instead of a text, which BannerTitle
 * turns back into words when the banner is drawn.
 */
#include "tools/databuilder/PlaceholderArtKinds.h"

#include "Game/SpriteBatch/Content/GameAssets.h"

#include <cctype>
#include <iterator>

namespace PlaceholderDrawings
{
namespace
{
// Case counts, and the part may stand anywhere in the name. That's why the keyword table lists
// both "Bubble" and "bubble".
bool Has(std::string_view name, std::string_view part)
{
    return name.find(part) != std::string_view::npos;
}

// Pairs a texture's full name with the words drawn on it. The place in the table is what a Choice
// carries, so both lookups below have to use this same table.
struct BannerName
{
    const char* texture;
    const char* title;
};

// The menus' title banners and the words each shows.
constexpr BannerName kBannerTitles[] = {
    {"TitleCampaign", "CAMPAIGN"},           {"TitleCustomMP", "CUSTOM VERSUS"},   {"TitleCustomSP", "CUSTOM LEVELS"},
    {"TitleCreateLevel", "CREATE LEVEL"},    {"TitleDeleteLevel", "DELETE LEVEL"}, {"TitleLevelEditor", "LEVEL EDITOR"},
    {"TitleLoadLevel", "LOAD LEVEL"},        {"TitleNewLevel", "NEW LEVEL"},       {"TitleOptions", "OPTIONS"},
    {"TitleSpecial", "SPECIAL LEVELS"},      {"TitlePowerups", "POWER UPS"},       {"TitleMPCustom", "CUSTOM VERSUS"},
    {"TitleMPOfficial", "VERSUS LEVELS"},    {"TitleMultiplayer", "MULTIPLAYER"},  {"TitleRemapping", "KEYS"},
    {"TitleAchievementsPC", "ACHIEVEMENTS"},
};

// One more than the banner's place in the table; 0 for a name without a title.
int32_t BannerTitleIndex(std::string_view name)
{
    // The names are compared whole, so a longer name that merely begins with an entry gets no
    // title.
    for (size_t i = 0; i < std::size(kBannerTitles); ++i)
    {
        if (name == kBannerTitles[i].texture)
        {
            return int32_t(i) + 1;
        }
    }
    return 0;
}

// The critter skins by sheet: the three random skins, the editor's and the charred one.
constexpr ColorRGBA32 kSkinPlaced = Rgb(0xF08A30);
// Indexed by sheet number less 30 in SheetChoice; the first colour also serves the loading
// critter.
constexpr ColorRGBA32 kSkins[] = {Rgb(0x68C040), Rgb(0x4C94F0), Rgb(0xF070B0)};
// Goes with variant 1 of the burning strip, which DrawCell turns into the burnt-out pose.
constexpr ColorRGBA32 kCharred = Rgb(0x2C2624);

// Maps the two-digit number of a sheet to its drawing. Ids may share a kind: 48 and 50 are the
// boss in two colours, 25 and 57 the same bomb. Where a kind is cut into frames, CellsOf supplies
// the grid, so an id mapped to such a kind takes on that layout as well.
Choice SheetChoice(int32_t id)
{
    switch (id)
    {
        case 0:
        case 1:
        case 2:
        case 3:
            // The id itself is the variant. Being below 8, it decodes as style 0 with slots 0 to
            // 3, so these four sheets share a colour and differ in pattern and shade.
            return {Art::Block, id};
        case 4:
            return {Art::Crate, 0, Rgb(0xB07A40)};
        case 5:
            return {Art::Critter, 0, kSkinPlaced};
        case 30:
        case 31:
        case 32:
            // The three case labels keep the index within 0 to 2; a further label here would need
            // another entry in kSkins.
            return {Art::Critter, 0, kSkins[id - 30]};
        case 36:
            // Burnt out, a critter keeps its burning strip's frames over this sheet.
            return {Art::CritterBurning, 1, kCharred};
        case 35:
            // Variant 0 selects the burning pose, where sheet 36 selects the burnt-out one on the
            // same eight-cell strip.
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
            // Variant 1 draws the drum smaller, about the middle of the sheet; the scene's own
            // drum sprite uses variant 0 and fills its picture.
            return {Art::OilDrum, 1};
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
            // Variants 1 and 2 are the left and right leaves that meet at the centre line, while
            // sheet 20 above is a panel over the whole sheet.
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
            // Styles use their index as the backdrop's variant, from 0 to one less than the count,
            // so the count itself is the first number that no style takes.
            return {Art::Backdrop, int32_t(std::size(Game::kLevelStyleNames))};
        default:
            return {}; // ids no object draws
    }
}

// "Style<Name><Suffix>": the backdrop, the four block variants, the breakable one and the prop.
bool StyleChoice(std::string_view name, Choice& choice)
{
    // Returns true and sets `choice` when the whole name fits the pattern. On false `choice` is
    // left as it was, and the caller goes on to its other rules.
    const std::string_view prefix = Game::kLevelStylePrefix;
    if (!name.starts_with(prefix))
    {
        return false;
    }
    name.remove_prefix(prefix.size());
    for (int32_t style = 0; style < int32_t(std::size(Game::kLevelStyleNames)); ++style)
    {
        const std::string_view styleName = Game::kLevelStyleNames[style];
        // A style that matches here but has no fitting suffix doesn't end the search. The loop
        // goes on, so a style name that is the beginning of another one can't hide it.
        if (!name.starts_with(styleName))
        {
            continue;
        }
        // What is left after the style has to equal a suffix exactly; extra characters make the
        // name fail.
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
                // Slot 4 is the breakable block and becomes a crate, with the style as its
                // variant. The others are packed as slot + 8 * style: style 2, slot 3 gives 19,
                // which DrawCell splits with 19 / 8 = 2 and 19 % 8 = 3. The packing holds while
                // slots stay below 8.
                choice = slot == 4 ? Choice{Art::Crate, style, Rgb(0xA07048)} : Choice{Art::Block, slot + 8 * style};
                return true;
            }
        }
    }
    return false;
}

// Directions run clockwise from up: 0 up, 1 right, 2 down, 3 left. The tests are made in this
// order and the first hit counts, so a name holding two of the words takes the earlier one.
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
    // "Dropdown" needs its own test because its "down" is in small letters and the search minds
    // case. FaceDropdown reaches 2 this way.
    if (Has(name, "Down") || Has(name, "Target") || Has(name, "Dropdown"))
    {
        return 2;
    }
    if (Has(name, "Left"))
    {
        return 3;
    }
    // Names without a direction word, such as EditorArrow and texPreviewArrow, point right.
    return 1;
}

// One exact name and its drawing. Entries that leave out the variant or the colour take the
// defaults of Choice.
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
    {"texElevatorMask", {Art::ElevatorWindow}},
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
    // The HUD draws the controls' text over it.
    {"HudControlsPC", {Art::Panel, 1, Rgb(0x28324A)}},
    {"BoxFrame", {Art::ButtonFrame, 0}},
    // Stretched over the whole box under its text and framed by "BoxFrame": one flat colour, with
    // neither a border nor text lines of its own to blur.
    {"BoxBackground", {Art::Solid, 0, Rgb(0x28324A)}},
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
    {"texTargetShadow", {Art::Shadow, 1}},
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
    {"texGlass", {Art::GlassPane}},
    {"texLightSource", {Art::LightSource}},
    {"texTargetFillBar", {Art::Bar, 0, Rgb(0x40D060)}},
    {"texTargetFillRed", {Art::Bar, 0, Rgb(0xE03030)}},
    {"texPreviewDot", {Art::Glow, 0, Rgb(0xFFFFFF)}},
    {"texDebugVert", {Art::Glow, 0, Rgb(0xFF40FF)}},
    // The scene generation's prefab sprites, each one frame of its kind's sheet drawing.
    {"sceneBomb", {Art::Bomb}},
    {"sceneBubbleMaker", {Art::BubbleMaker}},
    {"sceneButtonLight", {Art::Housing}},
    {"sceneButtonLamp", {Art::Lamp}},
    {"sceneLightIndicator", {Art::Ring, 0, Rgb(0xFFFFFF, 220)}},
    {"sceneLightGlow", {Art::Glow, 0, Rgb(0xFFFFFF)}},
    {"sceneButtonOneTouch", {Art::ButtonHousing}},
    {"sceneButtonPressure", {Art::ButtonHousing}},
    {"sceneButtonCapOneTouch", {Art::ButtonCap, 1}},
    {"sceneButtonCapPressure", {Art::ButtonCap, 0}},
    {"sceneButtonOneTouchWhole", {Art::ToggleButton}},
    {"sceneButtonPressureWhole", {Art::Button}},
    {"sceneBuzzsaw", {Art::Saw}},
    {"sceneBuzzsawSmall", {Art::Ring, 0, Rgb(0xB8B8C0)}},
    {"sceneColoredBlock", {Art::ColouredBlock}},
    {"sceneCritter", {Art::Critter, 0, kSkinPlaced}},
    {"sceneCritterEye", {Art::Eyeball}},
    {"sceneCritterBone", {Art::Bone}},
    {"sceneCritterGib1", {Art::Drop, 0, Rgb(0xB01828)}},
    {"sceneCritterGib2", {Art::Drop, 0, Rgb(0xD04050)}},
    {"sceneWallDebris1", {Art::Shards, 0, Rgb(0xF0F0F0)}},
    {"sceneWallDebris2", {Art::Shards, 0, Rgb(0xD8D8D8)}},
    {"sceneTropicalDebris1", {Art::Shards, 0, Rgb(0x8A6A30)}},
    {"sceneTropicalDebris2", {Art::Leaf, 0, Rgb(0x5AA030)}},
    {"sceneElevator", {Art::Elevator}},
    {"sceneElevatorDoorL", {Art::DoorPanel, 1}},
    {"sceneElevatorDoorR", {Art::DoorPanel, 2}},
    // The scene's cabin shows its interior behind what it has taken in, not the sprite-batch mask's white.
    {"sceneElevatorMask", {Art::ElevatorWindow, 1}},
    {"sceneFan", {Art::Fan}},
    {"sceneFire", {Art::Flame}},
    {"sceneFireStarter", {Art::Flame}},
    {"sceneGlass", {Art::GlassPane}},
    {"sceneInfoPoint", {Art::InfoSign}},
    {"sceneHateBot", {Art::Boss, 1, Rgb(0x8A9AA8)}},
    {"sceneHateLogo", {Art::Emblem}},
    {"sceneLightSourceBeam", {Art::LightSource}},
    {"sceneLightSourceOrb", {Art::Glow, 0, Rgb(0xFFF0C0)}},
    {"sceneOilDrum", {Art::OilDrum}},
    {"sceneBlock64x64", {Art::Block, 0}},
    {"sceneBlock128x128", {Art::Block, 1}},
    {"sceneBlock128x64", {Art::Block, 2}},
    {"sceneBlock64x128", {Art::Block, 3}},
    {"sceneBreakableBlock", {Art::Crate, 0, Rgb(0x9A6A48)}},
    {"sceneSpikes", {Art::Spikes}},
    {"sceneSpring", {Art::Spring}},
    {"sceneStopSign", {Art::StopSign}},
    {"sceneTarget", {Art::Reticle, 1}},
    {"sceneUtilityBox", {Art::Crate, 0, Rgb(0xB07A40)}},
    {"sceneZapper", {Art::Zapper}},
    {"sceneAmmo", {Art::Dot, 0, Rgb(0x6A7A3A)}},
    {"sceneAmmoCreator", {Art::Housing}},
    {"sceneBullseye", {Art::Target}},
    {"sceneElevatorDoor", {Art::DoorPanel}},
    {"sceneElevatorRope", {Art::Rope}},
    {"sceneLivewire", {Art::LiveWire}},
    {"scenePhysObject", {Art::Crate, 0, Rgb(0x7A8AA0)}},
    {"scenePowerup", {Art::PowerupIcons}},
    // Only the editor shows it: a pale red square.
    {"sceneStopBlock", {Art::Solid, 0, Rgb(0xE04848, 96)}},
    {"sceneWaterPipe", {Art::WaterPipe}},
    {"sceneTargetArrow", {Art::AimArrow, 1, Rgb(0xF0F0F0)}},
    {"scenePreviewDot", {Art::Dot, 0, Rgb(0xFFFFFF)}},
    {"scenePreviewArrow", {Art::Arrow, 1, Rgb(0xF0F0F0)}},
    {"sceneZapperBeam", {Art::ElectricStrip}},
    {"sceneBubble", {Art::Bubble}},
    {"sceneGlassShard1", {Art::Shards, 0, Rgb(0xA8C8D8)}},
    {"sceneGlassShard2", {Art::Shards, 0, Rgb(0xC0DCE8)}},
    {"sceneGlassShard3", {Art::Shards, 0, Rgb(0x90B4C8)}},
    // The decals and the splash's drop; a splat's shape follows its colour, so each of a set differs a little.
    {"sceneBloodSpatterSmall1", {Art::Splat, 0, Rgb(0x9A0A18, 230)}},
    {"sceneBloodSpatterSmall2", {Art::Splat, 0, Rgb(0x960A18, 225)}},
    {"sceneBloodSpatterSmall3", {Art::Splat, 0, Rgb(0x920A16, 220)}},
    {"sceneBloodSpatterLarge1", {Art::Splat, 0, Rgb(0x8A0A14, 230)}},
    {"sceneBloodSpatterLarge2", {Art::Splat, 0, Rgb(0x860A14, 220)}},
    {"sceneOilSpatter1", {Art::Splat, 0, Rgb(0x101014, 230)}},
    {"sceneOilSpatter2", {Art::Splat, 0, Rgb(0x141418, 220)}},
    // A blast's scorch stays for the level: a faint soft stain, not a dark splat that reads as smoke
    // hanging where the bomb blew.
    {"sceneCharMark1", {Art::Glow, 0, Rgb(0x2A2018, 96)}},
    {"sceneCharMark2", {Art::Glow, 0, Rgb(0x30241A, 84)}},
    {"sceneBloodPart", {Art::Drop, 0, Rgb(0xC01020)}},
    // The particle systems' pictures, white where the system gives the colour.
    {"sceneParticleSmoke", {Art::Glow, 0, Rgb(0xFFFFFF, 220)}},
    {"sceneParticleFlame", {Art::Glow, 0, Rgb(0xFFE0A0)}},
    {"sceneParticleSpark", {Art::Spark, 0, Rgb(0xFFFFFF)}},
    {"sceneParticleGlow", {Art::Glow, 0, Rgb(0xFFFFFF)}},
    {"sceneParticleOil", {Art::Drop, 0, Rgb(0xFFFFFF)}},
    {"sceneParticleSparkle", {Art::Spark, 0, Rgb(0xFFFFF0)}},
    {"sceneParticleStreak", {Art::Streaks}},
    {"sceneParticleRing", {Art::Ring, 0, Rgb(0xFFFFFF, 220)}},
    {"sceneExplosionFlash", {Art::Glow, 0, Rgb(0xFFE080)}},
};

// Particle and decal textures by the words in their names, first match wins.
struct KeywordChoice
{
    // Looked for anywhere in the name, not just at its start.
    const char* word;
    Choice choice;
};

// Narrower words must stand before the wider ones they contain. "LeafPart01" comes before
// "LeafPart": swapped, the wider word would catch those names first and the green leaf would never
// be chosen.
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

} // namespace

// Rules are tried from top to bottom and the first match returns. A new rule has to stand above
// any wider one that would also take its names.
Choice ArtChoiceOf(std::string_view name)
{
    const std::string_view sheet = Game::kSheetPrefix;
    // The length is checked before the two characters are read, so a name that is just the prefix
    // isn't indexed past its end. One digit or three digits fail the test, and such a name moves
    // on to the later rules.
    if (name.starts_with(sheet) && name.size() == sheet.size() + 2 && std::isdigit((unsigned char)name[sheet.size()]) &&
        std::isdigit((unsigned char)name[sheet.size() + 1]))
    {
        // The digits "3" and "6" make 3 * 10 + 6 = 36. The result is returned whatever it is, so a
        // number without a case doesn't get a second try further down.
        return SheetChoice((name[sheet.size()] - '0') * 10 + (name[sheet.size() + 1] - '0'));
    }
    Choice choice;
    if (StyleChoice(name, choice))
    {
        return choice;
    }
    // Exact names have to come before the prefixes. TitleMain and TitleSafeArea would otherwise
    // become banners, AchievementIconHidden an ordinary medal in a hashed colour, and
    // RowSharedHighlight an arrow.
    for (const NamedChoice& named : kNamed)
    {
        if (name == named.name)
        {
            return named.choice;
        }
    }
    // Each channel below takes seven bits of its own byte of the hash, giving 96 to 223: a byte of
    // 0xFF has its top bit masked off and yields 96 + 127 = 223. The range avoids both near-black
    // and near-white.
    const uint32_t hash = ArtNameHash(name);
    // A lively colour from the hash, so the members of one family differ.
    const ColorRGBA32 hashed(uint8_t(96 + (hash & 0x7F)), uint8_t(96 + ((hash >> 8) & 0x7F)),
                             uint8_t(96 + ((hash >> 16) & 0x7F)), 255);
    if (name.starts_with("Glyph"))
    {
        const ColorRGBA32 pads[] = {Rgb(0x40B040), Rgb(0xD03030), Rgb(0x3060D0), Rgb(0xE0B020), Rgb(0x707880)};
        // Only a six-character name such as GlyphA has its letter read. Longer or shorter ones get
        // 0, which matches none of the four letters and so selects the grey at index 4.
        const char letter = name.size() == 6 ? name[5] : 0;
        const int32_t pad = letter == 'A' ? 0 : letter == 'B' ? 1 : letter == 'X' ? 2 : letter == 'Y' ? 3 : 4;
        return {Art::PadGlyph, 0, pads[pad]};
    }
    if (name.starts_with("Key"))
    {
        // The variant is the number KeyCapIndex gives for the name, and DrawCell hands it on to
        // KeyCap unchanged.
        return {Art::KeyCap, KeyCapIndex(name)};
    }
    if (name.starts_with("Mouse"))
    {
        // Variant 1 is for names with "Right" in them; the rest share 0.
        return {Art::Mouse, Has(name, "Right") ? 1 : 0};
    }
    if (name == "texTargetArrow")
    {
        // Kept apart from the arrows below because it needs the off-centre placing of AimArrow.
        // The 1 is the direction, right.
        return {Art::AimArrow, 1, Rgb(0xF0F0F0)};
    }
    if (name.starts_with("Arrow") || name.starts_with("RowUp") || name.starts_with("RowDown") ||
        name.starts_with("RowShared") || name == "EditorArrow" || name == "FaceDropdown" || name == "texPreviewArrow")
    {
        // Names beginning with "Row" are tinted blue and the others are near white; the variant is
        // the direction DirectionOf reads from the name.
        return {Art::Arrow, DirectionOf(name), name.starts_with("Row") ? Rgb(0x70B0F0) : Rgb(0xF0F0F0)};
    }
    if (name.starts_with("ScoreIcon"))
    {
        // "P2" is tested before "P1", and a name with neither gets the orange of the placed
        // critter.
        return {Art::CritterHead, 0, Has(name, "P2") ? Rgb(0xE04848) : Has(name, "P1") ? Rgb(0x4C94F0) : kSkinPlaced};
    }
    // Has to stand above the "Achieve" test further down, which these names would pass too and so
    // become banners.
    if (name.starts_with("AchievementIcon"))
    {
        return {Art::Medal, 0, hashed};
    }
    // "Achievement" is 11 characters long, so the digits sit at 11 and 12, and the length test
    // makes both safe to read. Achievement07 gives variant 6; Achievement00 gives -1, which
    // DrawCell answers with its general caption.
    if (name.starts_with("Achievement") && name.size() > 12 && std::isdigit(static_cast<unsigned char>(name[11])) &&
        std::isdigit(static_cast<unsigned char>(name[12])))
    {
        // The pictures count from 1; the variant is the achievement's number, whose name the banner carries.
        return {Art::AchievementBanner, (name[11] - '0') * 10 + (name[12] - '0') - 1, Shade(hashed, 0.8f)};
    }
    if (name.starts_with("Title") || name.starts_with("Achieve"))
    {
        // A name missing from the title table gets variant 0, for which BannerTitle returns an
        // empty text. The hashed colour is darkened by the factor 0.8.
        return {Art::Banner, BannerTitleIndex(name), Shade(hashed, 0.8f)};
    }
    if (name.starts_with("MenuBottom"))
    {
        // The last character is taken as a digit, so MenuBottom2 gives variant 2. Reading back()
        // is fine here because the matched prefix means the name isn't empty.
        return {Art::MenuStrip, name.back() - '0'};
    }
    if (name.starts_with("About") || name.starts_with("MultiplayerPage"))
    {
        // Variant 0 asks Panel for its text lines, unlike HudControlsPC, whose variant 1 leaves
        // the panel bare.
        return {Art::Panel, 0, Shade(hashed, 0.5f)};
    }
    if (name.starts_with("Grain"))
    {
        // The hash serves as the seed, so grain textures with different names normally differ.
        // Masking off the top bit keeps it from turning negative in the signed variant, and
        // DrawCell casts it back to unsigned.
        return {Art::Grain, int32_t(hash & 0x7FFFFFFF)};
    }
    // Keywords are tried for names starting with "tex" and no others. A scene name such as
    // sceneBubble has to be in the exact table to get its drawing.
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
    // Reached when no rule matched, a "tex" name without a known keyword included; the caller gets
    // a Choice with its defaults.
    return {};
}

// Reverses BannerTitleIndex: variant 1 is the first entry, "CAMPAIGN", and 16 the last,
// "ACHIEVEMENTS". Anything outside 1 to the table's length, 0 included, gives an empty view. The
// views point at string literals, so they stay valid after the call.
std::string_view BannerTitle(int32_t variant)
{
    return variant >= 1 && variant <= int32_t(std::size(kBannerTitles)) ? kBannerTitles[variant - 1].title
                                                                        : std::string_view();
}

} // namespace PlaceholderDrawings
