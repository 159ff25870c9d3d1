#pragma once

#include <cstdint>
#include <span>

// The scene generation's prefabs as plain data: one description per reference of the prefab
// registry (LevelPrefabs), in its declaration order, array fields one description per element. The
// game scene builds its prefabs from this table and the data builder paints every sprite it names,
// so both read the same sizes. World units are design pixels.
namespace Game::Scene
{
// Resources path of a description's painted sprite: this folder and the sprite's name.
inline constexpr const char* kPrefabArtFolder = "ScenePrefabArt/";

// The scene's mixer: a master group with the three groups its sounds feed, each stored under the
// folder and its name. The level objects' audio sources reach them through the sound, voice and
// music managers.
inline constexpr const char* kSceneMixerFolder = "SceneMixer/";
inline constexpr const char* kSceneMixerName = "SceneMixer";
inline constexpr const char* kSceneMixerMaster = "Master";
inline constexpr const char* kSceneMixerEffects = "Effects";
inline constexpr const char* kSceneMixerMusic = "Music";
inline constexpr const char* kSceneMixerVoices = "Voices";
inline constexpr const char* kSceneMixerSnapshot = "Snapshot";

// The animator controllers of the animated prefabs, each stored under this folder and its name, its
// clips under the controller's name and their states'.
inline constexpr const char* kSceneAnimationFolder = "SceneAnimation/";
inline constexpr const char* kCritterControllerName = "Critter";
inline constexpr const char* kBossControllerName = "HateBot";
inline constexpr const char* kColoredBlockControllerName = "ColoredBlock";
inline constexpr const char* kSpringControllerName = "Spring";
inline constexpr const char* kFanControllerName = "Fan";
// Both fires, the starter's and the puddle's.
inline constexpr const char* kFireControllerName = "Fire";
// Every blade.
inline constexpr const char* kSawControllerName = "Buzzsaw";
// The lesson's first panel (the drag) and its second (the lift and throw).
inline constexpr const char* kTutorialDragControllerName = "TutorialDrag";
inline constexpr const char* kTutorialLiftControllerName = "TutorialLift";

// A button's cap picture: it stands on the housing, whose top is 42 units below the picture's.
inline constexpr int16_t kButtonCapWidth = 32;
inline constexpr int16_t kButtonCapHeight = 14;

// The blood splash a blood decal plays: one burst of this many drops, over in this many seconds.
inline constexpr float kBloodSplashSeconds = 0.5f;
inline constexpr int kBloodSplashDrops = 14;

enum class PrefabEntry : uint8_t
{
    Prefab,
    // The registry's material and sprite references, made by the scene from the sprite material and
    // the white sprite.
    Material,
    Sprite,
};

enum class PrefabShape : uint8_t
{
    None,
    Box,
    Circle,
};

enum class PrefabBody : uint8_t
{
    None,
    Dynamic,
    Kinematic,
    // Dynamic but untouched by gravity and never turning: a trigger placed by its own code that must
    // still meet static colliders, which the 2D library never pairs with a kinematic body.
    Weightless,
};

// The value of AudioSourceType an audio source of the prefab is routed by; None adds no source.
enum class PrefabSound : int8_t
{
    None = -1,
    Voice = 0,
    SFX = 1,
    Music = 2,
};

// What the aim prediction takes an object for: a solid obstacle its path bounces off, with the
// bounce the physics gives a collider without a material (none), or a hazard that dooms a path
// touching it.
enum class PrefabObstacle : uint8_t
{
    None,
    Solid,
    Deadly,
};

// A sprite the description names, at its size in world units (one texel each). An object placed
// through the record's origin draws from its top-left corner; a centred one from its middle.
// A generated sprite is drawn by the scene itself and is no placeholder picture. `drop` lowers the
// picture (and the shape centred on it) below that corner, for records whose origin lies above their
// rectangle's top.
struct PrefabArt
{
    const char* name = nullptr;
    int16_t width = 0;
    int16_t height = 0;
    bool centred = false;
    bool generated = false;
    int16_t drop = 0;
};

// A box collider of a child, centred at (x, y) from the child.
struct PrefabBox
{
    int16_t width = 0;
    int16_t height = 0;
    float x = 0.0f;
    float y = 0.0f;
    bool trigger = false;
};

struct PrefabChild
{
    const char* name = nullptr;
    PrefabArt art;
    // Script components in order, by class name.
    const char* components[2] = {};
    float x = 0.0f;
    float y = 0.0f;
    int16_t sortingOrder = 0;
    // The child's renderer starts hidden (a component shows it when due).
    bool hidden = false;
    PrefabBox boxes[2] = {};
};

struct PrefabDescription
{
    // The registry field it fills, with the element of an array field.
    const char* field = nullptr;
    int8_t element = -1;
    const char* name = nullptr;
    PrefabEntry entry = PrefabEntry::Prefab;
    int8_t layer = 0;
    PrefabArt art;
    int16_t sortingOrder = 0;
    // Carries the level-object behaviour first, with the settings below: of the class named, or
    // LevelObject2 itself when none is.
    bool levelObject = false;
    const char* levelClass = nullptr;
    bool lockRenderOrder = false;
    bool initAdjustOrigin = true;
    bool initSubtractOrigin = false;
    bool linkable = false;
    bool isExplosive = false;
    bool permanent = false;
    // The editor offers the object's toggle place although its kind's record has no toggle: the
    // sign's text is edited there.
    bool toggleable = false;
    // Further components in order by class name: the game's scene classes first, then the engine's.
    const char* components[4] = {};
    PrefabShape shape = PrefabShape::None;
    // The shape's size (a circle's diameter is the width), centred on the sprite unless dropped:
    // `shapeDrop` units below the sprite's centre.
    int16_t shapeWidth = 0;
    int16_t shapeHeight = 0;
    int16_t shapeDrop = 0;
    bool trigger = false;
    PrefabBody body = PrefabBody::None;
    PrefabSound sound = PrefabSound::None;
    // An animator with its controller by asset name in the scene animation folder (empty: none).
    bool animator = false;
    const char* controller = "";
    PrefabChild children[5] = {};
    // A second box of the sprite's size, solid, that the level editor picks the object by; play
    // turns it off.
    bool editorCollider = false;
    // The shader (by name) of the material the object gives what it masks; none when null.
    const char* maskShader = nullptr;
    PrefabObstacle obstacle = PrefabObstacle::None;
    // The editor palette's picture of an object whose own sprite is only a part of it; none when unnamed.
    PrefabArt editorArt;
};

// What the code needs of a prefab: the component named must be on the prefab of that field. The
// level-object behaviour is named "LevelObject2", a sprite "SpriteRenderer".
struct PrefabNeed
{
    const char* field;
    const char* component;
};

namespace PrefabLayers
{
inline constexpr int8_t kCritters = 12;
inline constexpr int8_t kSolidGround = 16;
// A dark level's lit areas, where the player's touches reach.
inline constexpr int8_t kLitArea = 24;
// The light a lamp casts: drawn only by the light-and-fog mask camera, never by the game camera.
inline constexpr int8_t kLampLight = 26;
// The heat over a fire: drawn only by the heat mask camera, never by the game camera.
inline constexpr int8_t kHeat = 27;
} // namespace PrefabLayers

// A level object of the given art, placed through the record's origin.
constexpr PrefabDescription LevelKind(const char* field, const char* name, PrefabArt art)
{
    PrefabDescription d;
    d.field = field;
    d.name = name;
    d.art = art;
    d.levelObject = true;
    d.shape = PrefabShape::Box;
    d.shapeWidth = art.width;
    d.shapeHeight = art.height;
    return d;
}

constexpr PrefabDescription Plain(const char* field, const char* name, const char* component = nullptr)
{
    PrefabDescription d;
    d.field = field;
    d.name = name;
    d.components[0] = component;
    return d;
}

// A block is picked by its record's rectangle, whose centre its place is; the origin older records
// store can be another block size's, so a block is centred on its place instead.
constexpr PrefabDescription SolidBlock(int8_t element, const char* name, const char* art, int16_t w, int16_t h)
{
    PrefabDescription d = LevelKind("SolidObjects", name, {art, w, h, true});
    d.initAdjustOrigin = false;
    d.element = element;
    d.layer = PrefabLayers::kSolidGround;
    d.levelClass = "LevelSolidObject2";
    d.obstacle = PrefabObstacle::Solid;
    return d;
}

// A block that breaks: solid until then, so its collider is never merged with its neighbours'.
constexpr PrefabDescription BreakableBlock(int8_t element, const char* name, const char* art, int16_t w, int16_t h)
{
    PrefabDescription d = SolidBlock(element, name, art, w, h);
    d.levelClass = "BreakableObject2";
    d.isExplosive = true;
    return d;
}

// The grabbable objects of play (critters, bombs, drums, boxes): dynamic bodies whose level-object
// behaviour is a physics object, so the player can grab, aim and flick them.
inline constexpr PrefabBody kPhysicalBody = PrefabBody::Dynamic;

constexpr PrefabDescription Physical(PrefabDescription d, PrefabShape shape, int16_t w, int16_t h,
                                     const char* levelClass = "PhysObject2")
{
    d.shape = shape;
    d.shapeWidth = w;
    d.shapeHeight = h;
    d.body = kPhysicalBody;
    d.levelClass = levelClass;
    return d;
}

// A level object that stays where it was placed: kinematic, whatever its shape.
constexpr PrefabDescription Held(PrefabDescription d)
{
    d.body = PrefabBody::Kinematic;
    d.levelClass = nullptr;
    return d;
}

constexpr PrefabDescription WithComponents(PrefabDescription d, const char* a, const char* b = nullptr)
{
    d.components[0] = a;
    d.components[1] = b;
    return d;
}

// A level object whose behaviour is the named kind of LevelObject2.
constexpr PrefabDescription WithClass(PrefabDescription d, const char* levelClass)
{
    d.levelClass = levelClass;
    return d;
}

constexpr PrefabDescription Triggered(PrefabDescription d)
{
    d.trigger = true;
    return d;
}

constexpr PrefabDescription Toggled(PrefabDescription d)
{
    d.toggleable = true;
    return d;
}

constexpr PrefabDescription Sounding(PrefabDescription d, PrefabSound sound)
{
    d.sound = sound;
    return d;
}

constexpr PrefabDescription Exploding(PrefabDescription d)
{
    d.isExplosive = true;
    return d;
}

// The critter: its box stands on the ground its record's place puts it on (the 64 x 63 cell's
// lowest row is empty).
constexpr PrefabDescription CritterPrefab()
{
    PrefabDescription d =
        Physical(Sounding(LevelKind("Critters", "Critter", {"sceneCritter", 64, 64}), PrefabSound::Voice),
                 PrefabShape::Box, 40, 60, "Critter2");
    d.element = 0;
    d.layer = PrefabLayers::kCritters;
    // The death sequencer and the facing come first; the effects and the halves are the scene's.
    d.components[0] = "CritterDeath";
    d.components[1] = "FaceDir";
    d.components[2] = "CritDeadFire";
    // A custom picture chosen on the options screen reaches the critters through it.
    d.components[3] = "SpriteTextureSwap";
    d.animator = true;
    d.controller = kCritterControllerName;
    return d;
}

// A flying blood droplet: a small trigger on a kinematic body, so it meets solid ground.
constexpr PrefabDescription BloodDropletPrefab()
{
    PrefabDescription d = Plain("FXBloodSpackler", "FXBloodSpackler", "BloodSpackle");
    d.shape = PrefabShape::Circle;
    d.shapeWidth = 2;
    d.trigger = true;
    d.body = PrefabBody::Kinematic;
    return d;
}

// The boss robot: a dynamic body, centred on its place, that gravity leaves alone while it lives
// (the prefab build makes its collider bouncy); the logo above its middle and the two smoke emitters.
// Its taunt is its own source; the build adds the other two voices, its six attack modules and their
// attachments.
constexpr PrefabDescription BossPrefab()
{
    PrefabDescription d = LevelKind("HateBot", "HateBot", {"sceneHateBot", 256, 256, true});
    d.levelClass = "HateBot2";
    d.components[0] = "HateBotPosFixer";
    d.initAdjustOrigin = false;
    d.isExplosive = true;
    d.layer = PrefabLayers::kCritters;
    d.shapeWidth = 192;
    d.shapeHeight = 192;
    d.body = PrefabBody::Dynamic;
    d.sound = PrefabSound::Voice;
    d.animator = true;
    d.controller = kBossControllerName;
    d.children[0] = PrefabChild{"HateLogo", {"sceneHateLogo", 128, 128, true}, {"HateBotLogo"}, 0.0f, 32.0f, 1};
    d.children[1] = PrefabChild{"EmitterSmall", {}, {"ParticleSystem"}};
    d.children[2] = PrefabChild{"EmitterLarge", {}, {"ParticleSystem"}};
    return d;
}

// The oil drum: a grabbable body with the trigger on its lid that critters land on, the oil it
// leaks while falling and the splash a landing critter makes.
constexpr PrefabDescription OilDrumPrefab()
{
    PrefabDescription d = Physical(Exploding(LevelKind("OilDrum", "OilDrum", {"sceneOilDrum", 64, 96})),
                                   PrefabShape::Box, 56, 92, "OilDrum2");
    d.children[0] = PrefabChild{"DrumTop", {}, {"TopCollide"}, 32.0f, -2.0f};
    d.children[0].boxes[0] = PrefabBox{52, 8, 0.0f, 0.0f, true};
    d.children[1] = PrefabChild{"OilStream", {}, {"ParticleSystem"}, 32.0f, -90.0f};
    d.children[2] = PrefabChild{"OilSplash", {}, {"ParticleSystem"}, 32.0f, 0.0f};
    return d;
}

// The aiming target: its own picture, hidden until something shows it, is what a flick's power is
// measured against: a finger half the picture's width from the held object throws at full power.
constexpr PrefabDescription TargetPrefab()
{
    PrefabDescription d = WithComponents(Plain("Target", "Target"), "Target2", "Prediction");
    d.art = {"sceneTarget", 256, 256, true};
    return d;
}

// The exit elevator: its capture trigger is the doorway, 128 x 160 about the middle of the cabin's
// 256-unit sheet, where the record places the cabin; the markers stand at the doorway's corners. Each
// door is a half panel on a sheet of the cabin's size, meeting the other in the middle, and is drawn
// through the mask, so an open door slides behind the frame instead of over it.
constexpr PrefabDescription ElevatorPrefab()
{
    PrefabDescription d = Sounding(LevelKind("Elevator", "Elevator", {"sceneElevator", 256, 256}), PrefabSound::SFX);
    d.levelClass = "Elevator2";
    d.shapeWidth = 128;
    d.shapeHeight = 160;
    d.trigger = true;
    d.editorCollider = true;
    d.maskShader = "Game/Elevator Mask";
    d.children[0] =
        PrefabChild{"ElevatorMask", {"sceneElevatorMask", 256, 256, true}, {"ElevMaskFixer"}, 128.0f, -128.0f, 1, true};
    d.children[1] = PrefabChild{"DoorL", {"sceneElevatorDoorL", 256, 256, true}, {}, 128.0f, -128.0f, 100};
    d.children[2] = PrefabChild{"DoorR", {"sceneElevatorDoorR", 256, 256, true}, {}, 128.0f, -128.0f, 99};
    d.children[3] = PrefabChild{"NW", {}, {}, 64.0f, -48.0f};
    d.children[4] = PrefabChild{"SE", {}, {}, 192.0f, -208.0f};
    return d;
}

// A floor button: a trigger the critters step into, with its cap as the second child. The sprite is
// the housing, on the floor along the picture's row 48 where the record's box ends; the cap, a picture
// of its own, stands on the housing and is drawn through the cut material, so that pressed further
// down than it is tall it sinks into the housing instead of showing through the floor.
constexpr PrefabDescription ButtonPrefab(const char* field, const char* art, const char* cap, const char* whole)
{
    PrefabDescription d = LevelKind(field, field, {art, 64, 64});
    d.levelClass = "Button2";
    d.sound = PrefabSound::SFX;
    d.trigger = true;
    d.maskShader = "Game/Sprite Cut";
    d.editorArt = {whole, 64, 64};
    d.children[0] = PrefabChild{"ButtonBase", {}, {}, 32.0f, -32.0f};
    d.children[1] = PrefabChild{"ButtonCap", {cap, kButtonCapWidth, kButtonCapHeight}, {}, 16.0f, -28.0f};
    return d;
}

// A button light: its housing, its lamp as the first child, the editor's on-indicator as the second
// (shown only by the editor) and, hidden, the glow the light makes its two turning glows from.
constexpr PrefabDescription ButtonLightPrefab()
{
    PrefabDescription d = LevelKind("ButtonLight", "ButtonLight", {"sceneButtonLight", 64, 64});
    d.levelClass = "ButtonLight2";
    d.trigger = true;
    d.children[0] = PrefabChild{"Lamp", {"sceneButtonLamp", 64, 64, true}, {}, 32.0f, -32.0f};
    d.children[1] = PrefabChild{"EditorIndicator", {"sceneLightIndicator", 64, 64, true}, {}, 32.0f, -32.0f, 2, true};
    d.children[2] = PrefabChild{"LightGlow", {"sceneLightGlow", 160, 160, true}, {}, 32.0f, -32.0f, 3, true};
    return d;
}

// A coloured block: solid while on, with the animator that shows its on and off states. Half as tall
// as wide, as its records are (their origin is the middle of a 64 x 32 picture): levels stack them.
constexpr PrefabDescription ColoredBlockPrefab()
{
    PrefabDescription d = LevelKind("ColoredBlock", "ColoredBlock", {"sceneColoredBlock", 64, 32});
    d.levelClass = "ColoredObject2";
    d.animator = true;
    d.controller = kColoredBlockControllerName;
    return d;
}

// Spikes: a trigger over the whole sprite that records what falls onto it.
constexpr PrefabDescription SpikesPrefab()
{
    // A spike record stores its centre and no origin, so the picture is centred on its place.
    PrefabDescription d = LevelKind("Spikes", "Spikes", {"sceneSpikes", 64, 64, true});
    d.levelClass = "Spikes2";
    d.components[0] = "TopCollide";
    d.trigger = true;
    d.obstacle = PrefabObstacle::Deadly;
    return d;
}

// A spring: a grabbable body with the bounce animation and a thin trigger along its top.
constexpr PrefabDescription SpringPrefab()
{
    PrefabDescription d = LevelKind("Spring", "Spring", {"sceneSpring", 64, 128});
    d.levelClass = "Spring2";
    d.sound = PrefabSound::SFX;
    // The body is the spring at rest, the picture's lowest 42 units; the rest of the picture is room
    // for the release to leap into.
    d.shapeWidth = 60;
    d.shapeHeight = 42;
    d.shapeDrop = 43;
    d.body = PrefabBody::Dynamic;
    d.animator = true;
    d.controller = kSpringControllerName;
    // The top trigger stands on the plate, 20 units tall: a body falling onto the spring is in it a
    // physics step before it touches the plate, while it still falls, which is when the spring reads it.
    d.children[0] = PrefabChild{"SpringTop", {}, {"TopCollide"}, 32.0f, -76.0f};
    d.children[0].boxes[0] = PrefabBox{56, 20, 0.0f, 0.0f, true};
    return d;
}

// A stop sign: its first child holds the two areas beside its foot that may become side triggers.
constexpr PrefabDescription StopSignPrefab()
{
    PrefabDescription d = LevelKind("StopSign", "StopSign", {"sceneStopSign", 64, 128});
    d.levelClass = "StopSign2";
    d.children[0] = PrefabChild{"StopSignAreas", {}, {}, 32.0f, -64.0f};
    d.children[0].boxes[0] = PrefabBox{64, 64, -64.0f, -32.0f, true};
    d.children[0].boxes[1] = PrefabBox{64, 64, 64.0f, -32.0f, true};
    return d;
}

// The fan: its wind column is its trigger box, its blades an animator, its air streaks on its first
// child.
constexpr PrefabDescription FanPrefab()
{
    PrefabDescription d =
        WithClass(Sounding(Triggered(LevelKind("Fan", "Fan", {"sceneFan", 128, 64})), PrefabSound::SFX), "Fan2");
    // Its records' origin (64, 64) is the bottom of a 128 x 64 picture: the corner stands 32 above the
    // rectangle's top, and the fan would hover over the floor its rectangle stands on.
    d.art.drop = 32;
    d.animator = true;
    d.controller = kFanControllerName;
    d.children[0] = PrefabChild{"Streaks", {}, {"ParticleSystem"}};
    return d;
}

// The zapper: its beam box and line on its first child (the prefab build adds the beam's two end
// emitters and the layers that stop it). The beam leaves from the zapper's middle along its up axis,
// so the zapper is centred on its place (its record stores the centre) and turns about it.
constexpr PrefabDescription ZapperPrefab()
{
    PrefabDescription d = WithClass(
        Sounding(Triggered(LevelKind("Zapper", "Zapper", {"sceneZapper", 64, 64, true})), PrefabSound::SFX), "Zapper2");
    d.initAdjustOrigin = false;
    d.children[0] = PrefabChild{"Beam", {}, {"BoxCollider2D", "LineRenderer"}};
    return d;
}

// A lamp of a dark level: its lit area, where touches reach, is its first child, off until play (a
// beam lights a broad column below it, an orb the square around it).
constexpr PrefabDescription LampPrefab(const char* field, const char* art, bool orb)
{
    PrefabDescription d = Triggered(WithClass(LevelKind(field, field, {art, 64, 64}), "LightSource2"));
    d.children[0] = PrefabChild{"LitArea", {}, {"LightSourceInteraction"}, 32.0f, -32.0f};
    d.children[0].boxes[0] = orb ? PrefabBox{512, 512, 0.0f, 0.0f, true} : PrefabBox{768, 720, 0.0f, -360.0f, true};
    return d;
}

constexpr PrefabDescription FirePrefab()
{
    // As tall and wide as the fire starter's record: its flames stand on the floor. The record's origin
    // (64, 96) puts the corner 32 above the rectangle's top.
    PrefabDescription d = LevelKind("Fire", "Fire", {"sceneFireStarter", 128, 128});
    d.art.drop = 32;
    d.levelClass = "Fire2";
    // A fire starter never counts among the level's critters, whatever its record says.
    d.permanent = true;
    d.trigger = true;
    d.animator = true;
    d.controller = kFireControllerName;
    return Sounding(d, PrefabSound::SFX);
}

// A pooled fire, lit on an oil puddle: centred on the puddle, its round trigger on a kinematic body
// so it meets the puddles beside it and the critters in it.
constexpr PrefabDescription PuddleFirePrefab()
{
    PrefabDescription d = LevelKind("FireNew", "FireNew", {"sceneFire", 64, 64, true});
    d.levelClass = "Fire2";
    d.shape = PrefabShape::Circle;
    d.shapeWidth = 56;
    d.trigger = true;
    d.body = PrefabBody::Kinematic;
    d.animator = true;
    d.controller = kFireControllerName;
    return d;
}

// A bomb placed in a level: held where it stands, its own behaviour the level object.
constexpr PrefabDescription PlacedBombPrefab()
{
    PrefabDescription d = Held(Physical(Exploding(LevelKind("BombStationary", "BombStationary", {"sceneBomb", 64, 64})),
                                        PrefabShape::Circle, 56, 56));
    d.levelClass = "BombStationary2";
    return d;
}

// The boss's time bomb: centred on its place, so it blasts where it lies; its picture is a child that
// turns as it rolls.
constexpr PrefabDescription TimeBombPrefab()
{
    PrefabDescription d = Physical(Exploding(LevelKind("Bomb", "Bomb", {})), PrefabShape::Circle, 56, 56, "Bomb2");
    d.children[0] = PrefabChild{"Bomb", {"sceneBomb", 64, 64, true}};
    return d;
}

// A blade: its trigger chops critters, its animator turns it bloody. A saw's record places its hub,
// which the blade turns about (it starts at a random angle), so the picture is centred there and
// the trigger is the round blade, the same reach at any angle.
constexpr PrefabDescription SawPrefab(const char* field, PrefabArt art)
{
    art.centred = true;
    PrefabDescription d = Sounding(Triggered(LevelKind(field, field, art)), PrefabSound::SFX);
    d.levelClass = "Buzzsaw2";
    d.animator = true;
    d.controller = kSawControllerName;
    d.initAdjustOrigin = false;
    d.shape = PrefabShape::Circle;
    d.shapeWidth = art.width;
    d.obstacle = PrefabObstacle::Deadly;
    return d;
}

// A level object drawn and placed about its record's centre, which the kinds below store as their
// place, so a piece thrown at it or taken from it meets it where it shows.
constexpr PrefabDescription CentredKind(const char* field, const char* name, PrefabArt art)
{
    art.centred = true;
    PrefabDescription d = LevelKind(field, name, art);
    d.initAdjustOrigin = false;
    return d;
}

// A live wire: centred on its place and hanging from its top end, about which it swings on a body of
// its own; touching it while it is on kills a critter. Its sparks fly from its lower end.
constexpr PrefabDescription LivewirePrefab()
{
    PrefabDescription d = Triggered(Held(CentredKind("Livewire", "Livewire", {"sceneLivewire", 32, 128})));
    d.levelClass = "Livewire2";
    d.obstacle = PrefabObstacle::Deadly;
    d.children[0] = PrefabChild{"WireSparks", {}, {"ParticleSystem"}, 0.0f, -64.0f};
    return d;
}

// A water pipe: its mouth is the picture's lower edge, where its drops leave.
constexpr PrefabDescription WaterPipePrefab()
{
    PrefabDescription d =
        Triggered(WithClass(LevelKind("WaterPipe", "WaterPipe", {"sceneWaterPipe", 64, 64}), "WaterPipe2"));
    d.children[0] = PrefabChild{"WaterDrops", {}, {"ParticleSystem"}, 32.0f, -64.0f};
    return d;
}

// The ammunition's three kinds: the ball, the holder it waits in and the bullseye it breaks.
constexpr PrefabDescription AmmoPrefab()
{
    return Physical(CentredKind("Ammo", "Ammo", {"sceneAmmo", 32, 32}), PrefabShape::Circle, 30, 30, "Ammo2");
}

constexpr PrefabDescription BullseyePrefab()
{
    PrefabDescription d =
        Triggered(WithClass(CentredKind("Bullseye", "Bullseye", {"sceneBullseye", 64, 64}), "Bullseye2"));
    d.children[0] = PrefabChild{"BullseyeBurst", {}, {"ParticleSystem"}};
    return d;
}

constexpr PrefabDescription PowerupPrefab()
{
    PrefabDescription d = Triggered(WithClass(CentredKind("Powerup", "Powerup", {"scenePowerup", 64, 64}), "Powerup2"));
    d.children[0] = PrefabChild{"PickupSparkle", {}, {"ParticleSystem"}};
    return d;
}

// A menu transition's card: a centred white square of one unit over everything else, which the
// transition scales over the view and paints with its photo.
constexpr PrefabDescription PostcardPrefab()
{
    PrefabDescription d = Plain("Postcard", "Postcard");
    d.art = {"scenePostcard", 1, 1, true, true};
    d.sortingOrder = 32000;
    return d;
}

// The level's edge zones: the bottom, left and right strips, laid out when the level starts.
constexpr PrefabDescription CleanupPrefab()
{
    PrefabDescription d = Plain("Cleanup", "Cleanup", "CleanupBottom");
    d.components[1] = "BoxCollider2D";
    d.components[2] = "BoxCollider2D";
    d.shape = PrefabShape::Box;
    d.shapeWidth = 1;
    d.shapeHeight = 1;
    d.trigger = true;
    return d;
}

// The flames a burning critter carries: a fire of its own that never burns out.
constexpr PrefabDescription CritterFirePrefab()
{
    PrefabDescription d = Plain("FireCritter", "FireCritter");
    d.levelObject = true;
    d.levelClass = "Fire2";
    d.permanent = true;
    return d;
}

// A pooled blast: its trigger grows from nothing on a weightless body, so it reaches the static panes
// and breakable walls as well as the bodies. Its picture is the flash; its children's fans send the
// fireball, smoke and sparks out all round.
constexpr PrefabDescription ExplosionPrefab(const char* field)
{
    PrefabDescription d = Plain(field, field, "Explosion2");
    d.art = {"sceneExplosionFlash", 256, 256, true};
    d.children[0] = PrefabChild{"BlastSmoke", {}, {"ParticleSystem", "ParticlesArc"}};
    d.children[1] = PrefabChild{"Fireball", {}, {"ParticleSystem", "ParticlesArc"}};
    d.children[2] = PrefabChild{"BlastSparks", {}, {"ParticleSystem", "ParticlesArc"}};
    d.shape = PrefabShape::Circle;
    d.shapeWidth = 2;
    d.trigger = true;
    d.body = PrefabBody::Weightless;
    return d;
}

constexpr PrefabDescription Flagged(PrefabDescription d, PrefabEntry entry)
{
    d.entry = entry;
    return d;
}

constexpr PrefabDescription Drawn(PrefabDescription d, PrefabArt art, int16_t order)
{
    d.art = art;
    d.sortingOrder = order;
    return d;
}

inline constexpr PrefabDescription kPrefabDescriptions[] = {
    Drawn(Plain("Background", "Background"), {"sceneBackground", 1280, 720, false, true}, -100),
    TimeBombPrefab(),
    PlacedBombPrefab(),
    WithClass(Triggered(LevelKind("BubbleMaker", "BubbleMaker", {"sceneBubbleMaker", 64, 64})), "BubbleMaker2"),
    ButtonLightPrefab(),
    ButtonPrefab("ButtonOneTouch", "sceneButtonOneTouch", "sceneButtonCapOneTouch", "sceneButtonOneTouchWhole"),
    ButtonPrefab("ButtonPressure", "sceneButtonPressure", "sceneButtonCapPressure", "sceneButtonPressureWhole"),
    SawPrefab("Buzzsaw", {"sceneBuzzsaw", 128, 128}),
    SawPrefab("BuzzsawSmall", {"sceneBuzzsawSmall", 64, 64}),
    CleanupPrefab(),
    ColoredBlockPrefab(),
    CritterPrefab(),
    Plain("DecalManager", "DecalManager", "DecalManager2"),
    ElevatorPrefab(),
    ExplosionPrefab("Explosion"),
    ExplosionPrefab("ExplosionNonLethal"),
    FanPrefab(),
    FirePrefab(),
    CritterFirePrefab(),
    PuddleFirePrefab(),
    // A pane is shattered by any blast that reaches it.
    Exploding(Sounding(WithClass(LevelKind("Glass", "Glass", {"sceneGlass", 64, 128}), "Glass2"), PrefabSound::SFX)),
    Toggled(Triggered(WithClass(LevelKind("InfoPoint", "InfoPoint", {"sceneInfoPoint", 128, 128}), "InfoDialog"))),
    BossPrefab(),
    LampPrefab("LightSourceBeam", "sceneLightSourceBeam", false),
    LampPrefab("LightSourceOrb", "sceneLightSourceOrb", true),
    OilDrumPrefab(),
    PostcardPrefab(),
    Plain("RulesSP", "RulesSP", "RulesSP"),
    SolidBlock(0, "LevelSolidObject64x64", "sceneBlock64x64", 64, 64),
    SolidBlock(1, "LevelSolidObject64x128", "sceneBlock64x128", 64, 128),
    SolidBlock(2, "LevelSolidObject128x64", "sceneBlock128x64", 128, 64),
    SolidBlock(3, "LevelSolidObject128x128", "sceneBlock128x128", 128, 128),
    BreakableBlock(4, "LevelBreakableObject", "sceneBreakableBlock", 64, 64),
    SpikesPrefab(),
    SpringPrefab(),
    StopSignPrefab(),
    TargetPrefab(),
    WithComponents(Plain("TutorialSP", "TutorialSP"), "TutorialSP", "TutorialMobile"),
    Physical(LevelKind("UtilityBox", "UtilityBox", {"sceneUtilityBox", 64, 64}), PrefabShape::Box, 60, 60,
             "UtilityBox2"),
    ZapperPrefab(),
    AmmoPrefab(),
    Triggered(WithClass(CentredKind("AmmoCreator", "AmmoCreator", {"sceneAmmoCreator", 64, 64}), "AmmoCreator2")),
    BullseyePrefab(),
    // Pieces of an elevator that a record stores on their own: drawn where placed, touching nothing.
    Triggered(LevelKind("ElevatorDoor", "ElevatorDoor", {"sceneElevatorDoor", 64, 160})),
    Triggered(LevelKind("ElevatorRope", "ElevatorRope", {"sceneElevatorRope", 8, 256})),
    LivewirePrefab(),
    Physical(LevelKind("PhysObject", "PhysObject", {"scenePhysObject", 64, 64}), PrefabShape::Box, 60, 60),
    PowerupPrefab(),
    Triggered(WithClass(LevelKind("StopBlock", "StopBlock", {"sceneStopBlock", 64, 64}), "StopBlock2")),
    WaterPipePrefab(),
    Flagged(Plain("SelectionMaterial", "Selection"), PrefabEntry::Material),
    Flagged(Plain("SpriteBasicWhite", "SpriteBasicWhite"), PrefabEntry::Sprite),
    Plain("FXBloodDecalSplash", "FXBloodDecalSplash", "ParticleSystem"),
    BloodDropletPrefab(),
    Plain("FireFlamethrower", "FireFlamethrower"),
    Plain("FXLeaves", "FXLeaves"),
    Plain("FXSnowfall", "FXSnowfall"),
    Plain("FXRainfall", "FXRainfall"),
    Plain("FXFireflies", "FXFireflies"),
    Plain("FXSparkleBox", "FXSparkleBox", "ParticleSystem"),
    Plain("FXFoglight", "FXFoglight"),
    WithComponents(Plain("MaskLightFog", "MaskLightFog"), "Camera", "RenderToMask"),
    WithComponents(Plain("MaskHeat", "MaskHeat"), "Camera", "RenderToMask"),
    Plain("PostProcessingTemplates", "PostProcessingTemplates"),
    Plain("OpenSaveFileBox", "OpenSaveFileBox"),
};

// Every prefab the factory picks carries the level-object behaviour; the load, the pools and the
// scene's own wiring need the rest.
inline constexpr PrefabNeed kPrefabNeeds[] = {
    {"Background", "SpriteRenderer"},
    {"Bomb", "Bomb2"},
    {"BombStationary", "LevelObject2"},
    {"BubbleMaker", "LevelObject2"},
    {"ButtonLight", "LevelObject2"},
    {"ButtonLight", "ButtonLight2"},
    {"ButtonOneTouch", "LevelObject2"},
    {"ButtonOneTouch", "Button2"},
    {"ButtonPressure", "LevelObject2"},
    {"ButtonPressure", "Button2"},
    {"Buzzsaw", "LevelObject2"},
    {"BuzzsawSmall", "LevelObject2"},
    {"ColoredBlock", "LevelObject2"},
    {"ColoredBlock", "ColoredObject2"},
    {"Critters", "LevelObject2"},
    {"Critters", "Critter2"},
    {"DecalManager", "DecalManager2"},
    {"Elevator", "LevelObject2"},
    {"Elevator", "Elevator2"},
    {"Explosion", "Explosion2"},
    {"ExplosionNonLethal", "Explosion2"},
    {"Fan", "LevelObject2"},
    {"Fire", "LevelObject2"},
    {"FireNew", "Fire2"},
    {"Glass", "LevelObject2"},
    {"InfoPoint", "LevelObject2"},
    {"InfoPoint", "InfoDialog"},
    {"HateBot", "LevelObject2"},
    {"HateBot", "HateBot2"},
    {"LightSourceBeam", "LevelObject2"},
    {"LightSourceBeam", "LightSource2"},
    {"LightSourceOrb", "LevelObject2"},
    {"LightSourceOrb", "LightSource2"},
    {"OilDrum", "LevelObject2"},
    {"OilDrum", "OilDrum2"},
    {"RulesSP", "RulesSP"},
    {"SolidObjects", "LevelObject2"},
    {"SolidObjects", "PredictionObstacle"},
    {"Spikes", "LevelObject2"},
    {"Spikes", "Spikes2"},
    {"Spikes", "TopCollide"},
    {"Spikes", "PredictionObstacle"},
    {"Buzzsaw", "PredictionObstacle"},
    {"BuzzsawSmall", "PredictionObstacle"},
    {"Spring", "LevelObject2"},
    {"Spring", "Spring2"},
    {"StopSign", "LevelObject2"},
    {"StopSign", "StopSign2"},
    {"Target", "Target2"},
    {"Target", "Prediction"},
    {"TutorialSP", "TutorialSP"},
    {"TutorialSP", "TutorialMobile"},
    {"UtilityBox", "LevelObject2"},
    {"UtilityBox", "UtilityBox2"},
    {"Zapper", "LevelObject2"},
    {"Ammo", "Ammo2"},
    {"AmmoCreator", "AmmoCreator2"},
    {"Bullseye", "Bullseye2"},
    {"ElevatorDoor", "LevelObject2"},
    {"ElevatorRope", "LevelObject2"},
    {"Livewire", "Livewire2"},
    {"Livewire", "PredictionObstacle"},
    {"PhysObject", "PhysObject2"},
    {"Powerup", "Powerup2"},
    {"StopBlock", "StopBlock2"},
    {"WaterPipe", "WaterPipe2"},
    {"FXBloodDecalSplash", "ParticleSystem"},
    {"FXBloodSpackler", "BloodSpackle"},
    {"FXSparkleBox", "ParticleSystem"},
    {"MaskLightFog", "RenderToMask"},
    {"MaskHeat", "RenderToMask"},
};

// Pictures the scene hands out several at a time, by the array they fill: the decal manager's small
// blood for droplets, large blood for splashes, oil puddles and scorch marks, the critter's popping
// eyes, a pane's shards, a breakable wall's debris (pale, tinted by the level's style, and the
// tropics' own), the bits an exploded critter rains down and the drop a blood splash throws; a few of
// each, so no two neighbours look the same. The bubble a maker releases and the zapper's beam sheet
// are sets of one. The aim has one picture a set: the target's arrow (pointing right from its middle,
// about which it turns), and the prediction's dots and the arrow that ends its path (pointing right).
enum class SceneSpriteSet : uint8_t
{
    BloodSmall,
    BloodLarge,
    Oil,
    Scorch,
    CritterEyes,
    TargetArrow,
    PredictionDot,
    PredictionArrow,
    GlassShards,
    Bubble,
    // Eight frames side by side, each a bolt running up the picture.
    ZapperBeam,
    WallDebris,
    TropicalDebris,
    CritterBits,
    BloodDrop,
    // The particle systems' pictures, one each.
    ParticleSmoke,
    ParticleFlame,
    ParticleSpark,
    ParticleGlow,
    ParticleOil,
    ParticleSparkle,
    ParticleStreak,
    ParticleRing,
};

struct SceneSpriteArt
{
    SceneSpriteSet set;
    PrefabArt art;
};

inline constexpr SceneSpriteArt kSceneSpriteSets[] = {
    {SceneSpriteSet::BloodSmall, {"sceneBloodSpatterSmall1", 32, 32, true}},
    {SceneSpriteSet::BloodSmall, {"sceneBloodSpatterSmall2", 32, 32, true}},
    {SceneSpriteSet::BloodSmall, {"sceneBloodSpatterSmall3", 32, 32, true}},
    {SceneSpriteSet::BloodLarge, {"sceneBloodSpatterLarge1", 96, 96, true}},
    {SceneSpriteSet::BloodLarge, {"sceneBloodSpatterLarge2", 96, 96, true}},
    {SceneSpriteSet::Oil, {"sceneOilSpatter1", 64, 64, true}},
    {SceneSpriteSet::Oil, {"sceneOilSpatter2", 64, 64, true}},
    {SceneSpriteSet::Scorch, {"sceneCharMark1", 128, 128, true}},
    {SceneSpriteSet::Scorch, {"sceneCharMark2", 128, 128, true}},
    {SceneSpriteSet::CritterEyes, {"sceneCritterEye", 12, 12, true}},
    {SceneSpriteSet::TargetArrow, {"sceneTargetArrow", 160, 160, true}},
    {SceneSpriteSet::PredictionDot, {"scenePreviewDot", 20, 20, true}},
    {SceneSpriteSet::PredictionArrow, {"scenePreviewArrow", 40, 40, true}},
    {SceneSpriteSet::GlassShards, {"sceneGlassShard1", 16, 16, true}},
    {SceneSpriteSet::GlassShards, {"sceneGlassShard2", 24, 24, true}},
    {SceneSpriteSet::GlassShards, {"sceneGlassShard3", 12, 12, true}},
    {SceneSpriteSet::Bubble, {"sceneBubble", 96, 96, true}},
    {SceneSpriteSet::ZapperBeam, {"sceneZapperBeam", 512, 512}},
    {SceneSpriteSet::WallDebris, {"sceneWallDebris1", 24, 24, true}},
    {SceneSpriteSet::WallDebris, {"sceneWallDebris2", 16, 16, true}},
    {SceneSpriteSet::TropicalDebris, {"sceneTropicalDebris1", 24, 24, true}},
    {SceneSpriteSet::TropicalDebris, {"sceneTropicalDebris2", 16, 16, true}},
    {SceneSpriteSet::CritterBits, {"sceneCritterBone", 16, 16, true}},
    {SceneSpriteSet::CritterBits, {"sceneCritterGib1", 16, 16, true}},
    {SceneSpriteSet::CritterBits, {"sceneCritterGib2", 12, 12, true}},
    {SceneSpriteSet::BloodDrop, {"sceneBloodPart", 8, 8, true}},
    {SceneSpriteSet::ParticleSmoke, {"sceneParticleSmoke", 32, 32, true}},
    {SceneSpriteSet::ParticleFlame, {"sceneParticleFlame", 32, 32, true}},
    {SceneSpriteSet::ParticleSpark, {"sceneParticleSpark", 32, 32, true}},
    {SceneSpriteSet::ParticleGlow, {"sceneParticleGlow", 32, 32, true}},
    {SceneSpriteSet::ParticleOil, {"sceneParticleOil", 16, 16, true}},
    {SceneSpriteSet::ParticleSparkle, {"sceneParticleSparkle", 32, 32, true}},
    {SceneSpriteSet::ParticleStreak, {"sceneParticleStreak", 32, 32, true}},
    {SceneSpriteSet::ParticleRing, {"sceneParticleRing", 32, 32, true}},
};
} // namespace Game::Scene
