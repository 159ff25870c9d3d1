#pragma once

#include <cstdint>

// The fixed texts of the scene generation: object names, tags, sorting layers and log lines.
namespace Game::Scene::SceneNames
{
inline constexpr const char* kPoolParent = "Pools";
inline constexpr const char* kPoolHolderSuffix = " Pool";
inline constexpr const char* kPoolExistsLog = "LevelPrefabs: a pool already exists for ";
inline constexpr const char* kPoolCreatedLog = "LevelPrefabs: pool of ";
inline constexpr const char* kPoolEmptyLog = "LevelPrefabs: pool empty at ";
inline constexpr const char* kDropInLog = "LevelLoader: loading drop-in level ";
inline constexpr const char* kFailToLoadLog = "LevelLoader: could not load level ";

// The level loader's objects and texts.
inline constexpr const char* kLevelContainer = "Level";
inline constexpr const char* kSignalRegistryObject = "InputOutput";
inline constexpr const char* kBlackBackgroundObject = "Black Background";
inline constexpr const char* kConsolidationObject = "Solid Colliders";
inline constexpr const char* kMissingLevel = "missing level";
inline constexpr const char* kFailToLoadDialog = "The level could not be loaded: ";
inline constexpr const char* kLoadingScreenPrefix = "Loading ";
inline constexpr const char* kQuoteOpen = "\"";
inline constexpr const char* kQuoteClose = "\"";
inline constexpr const char* kLoadRefusedLog = "LevelLoader: a level is already loading, refused ";
inline constexpr const char* kLoadErrorLog = "LevelLoader: the load failed: ";
inline constexpr const char* kCombineInputLog = "LevelLoader.Combine: joining ";
inline constexpr const char* kCombineOutputLog = "LevelLoader.Combine: new edge ";
inline constexpr const char* kRainSound = "Rain";

// The tag of the merged solid colliders' object; the data builder's game folder and the play fixture
// add it to the tag manager.
inline constexpr const char* kConsolidationTag = "SolidColliders";
// The sorting layers of play, lowest first, as the game folder's tag manager names them.
inline constexpr const char* kBackgroundSortingLayer = "Background";
inline constexpr const char* kLevelSortingLayer = "Level";
inline constexpr const char* kForegroundSortingLayer = "Foreground";
// The aim bars of the touch controller, above everything of the level.
inline constexpr const char* kAimBorderSortingLayer = "AimBorders";
inline constexpr const char* kDecalSortingLayer = "Decals";
inline constexpr const char* kParticleSortingLayer = "Particles";
// Decals lie on the walls behind the level's objects, flying particles before them, the aim bars above all.
inline constexpr const char* const kSortingLayers[] = {kBackgroundSortingLayer, kDecalSortingLayer,
                                                       kLevelSortingLayer,      kParticleSortingLayer,
                                                       kForegroundSortingLayer, kAimBorderSortingLayer};
inline constexpr const char* kBlackBackgroundSortingLayer = kBackgroundSortingLayer;

// The level-object factory's diagnostic lines: a record it places nothing for, followed by its kind
// and why; a prefab without the level-object behaviour, followed by the prefab's name.
inline constexpr const char* kNoPrefabLog = "LevelObject2.InstantiateMobile: no object for ";
inline constexpr const char* kNoLevelObjectLog = "LevelObject2.InstantiateMobile: the prefab has no LevelObject2: ";
// The same factory on a colour or texture index it cannot use: the object loads without it.
inline constexpr const char* kBadIndexLog = "LevelObject2.InstantiateMobile: index out of range, ";

// The layer of the merged solid colliders.
inline constexpr int32_t kSolidLayer = 16;

// The touch controller's objects and texts: the aim bars (left, right, top, bottom), the name the
// flick button's object carries while pressed, and its log lines.
inline constexpr const char* const kAimBorderNames[] = {"AimBorderLeft", "AimBorderRight", "AimBorderTop",
                                                        "AimBorderBottom"};
inline constexpr const char* kFlickButtonDown = "FlickButtonDown";
inline constexpr const char* kInputMobileLog = "Input2: touch control";
inline constexpr const char* kInputDesktopLog = "Input2: mouse control";
inline constexpr const char* kInputSelectLog = "Input2: selected ";
inline constexpr const char* kInputSelectTimeLog = " at ";

// The effects of play: the global shader float a running time is fed to unless a prefab names
// another, the signal every blood decal sends, and the names of pooled decals, flying particles and outline objects.
inline constexpr const char* kTimeGlobalShaderVariable = "_GlobalTime";
inline constexpr const char* kBloodDecalSignal = "BloodDecal";
inline constexpr const char* kBlankDecalPrefix = "Decal ";
inline constexpr const char* kColliderDecalPrefix = "Oil Decal ";
inline constexpr const char* kWorldParticleName = "Particle";
inline constexpr const char* kOutlineContainerName = "Outline";
inline constexpr const char* kOutlineSpriteName = "Outline Sprite";
inline constexpr const char* kOilGridDensityLog = "DecalManager2: OilGridDensity must be above 0, using 1";

// Physics objects: the ground strip's object, the name of objects the strip ignores, and the audio
// child of a knock sound.
inline constexpr const char* kGroundStripName = "Ground Detector";
inline constexpr const char* kDropTopName = "DropTop";
inline constexpr const char* kImpactNoiseChild = "Impact Noise";

// The critter's animator states, its sound keys and the key of the critter death signal.
inline constexpr const char* kCritterGrabbedState = "Grabbed";
inline constexpr const char* kCritterFallingState = "Falling";
inline constexpr const char* const kCritterWalkStates[] = {"Walk1", "Walk2", "Walk3"};
inline constexpr const char* kCritterBurningState = "Burning";
inline constexpr const char* kCritterShockedState = "Shocked";
inline constexpr const char* const kCritterSpikeDeathStates[] = {"DeathSpikes1", "DeathSpikes2"};
inline constexpr const char* kCritterExplodedState = "DeathExploded";
inline constexpr const char* kCritterBurnedState = "DeathBurned";
inline constexpr const char* kCritterZappedState = "DeathZapped";
inline constexpr const char* kSpikeDeathSound = "SpikeDeath";
inline constexpr const char* kIgnitionSound = "Ignite";
inline constexpr const char* kZapSound = "Zap";
inline constexpr const char* kCritterDeathSignal = "CritterDeath";

// The collision report of a critter: its labels, the separator after each contact and the fixed
// lines of a stay and an exit.
inline constexpr const char* kEvalIdLabel = "id ";
inline constexpr const char* kEvalVelocityLabel = " relVel ";
inline constexpr const char* kEvalOtherLabel = " other ";
inline constexpr const char* kEvalNormalsLabel = " normals ";
inline constexpr const char* kEvalPointsLabel = " points ";
inline constexpr const char* kEvalOtherBoundsLabel = " otherBounds ";
inline constexpr const char* kEvalOwnBoundsLabel = " ownBounds ";
inline constexpr const char* kEvalSeparator = "; ";
inline constexpr const char* kEvalTimeSeparator = " | ";
inline constexpr const char* kEvalStayLine = "EvalCollision: stay";
inline constexpr const char* kEvalExitLine = "EvalCollision: exit";

// The dialog box: the sample text a precaching box shows at start, and the log line of a large
// text's extents.
inline constexpr const char* kDialogSampleText =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;!?'\"()-+/%&";
inline constexpr const char* kDialogExtentsLog = "DialogBox: text extents ";

// The level exits: the interface click of the restart key, and the weekly level's loading caption
// and the name its failure report gives.
inline constexpr const char* kClickSound = "Click";
inline constexpr const char* kWeeklyLevelTitle = "Level of the Week";
inline constexpr const char* kWeeklyLevelName = "the Level of the Week";
inline constexpr const char* kWeeklyLevelSchemeLog = "LoadLOTW: the weekly level's address is not https, refused";
inline constexpr const char* kWeeklyLevelNoAnswerLog = "LoadLOTW: no usable answer for the weekly level";

// The single-player rules: the line of a level won outside the campaign, the sounds of the
// elevator closing, of a level won, of the campaign's last level won and of a level lost, and the
// method the loss shows its panel by.
inline constexpr const char* kRulesNoCampaignLog = "RulesSP: a level outside the campaign, nothing saved";
inline constexpr const char* kElevatorCloseSound = "ElevatorClose";
inline constexpr const char* kLevelWonSound = "LevelWon";
inline constexpr const char* kFinalLevelSound = "FinalLevelWon";
inline constexpr const char* kLevelFailedSound = "LevelFailed";
inline constexpr const char* kShowFailedMenuMethod = "ShowFailedMenu";

// The exit elevator: its door sound, the sorting layer of the critters inside it, the three global
// shader values its mask material reads (the screen's size and the interior in pixels) and the clip
// its own audio source plays for each critter it captures.
inline constexpr const char* kElevatorDoorSound = "ElevatorDoor";
inline constexpr const char* kElevatorSortingLayer = kLevelSortingLayer;
inline constexpr const char* kElevatorScreenWidthGlobal = "_ElevatorScreenWidth";
inline constexpr const char* kElevatorScreenHeightGlobal = "_ElevatorScreenHeight";
inline constexpr const char* kElevatorRectGlobal = "_ElevatorRect";
inline constexpr const char* kElevatorCaptureSound = "ElevatorCapture";

// The solid blocks, named by their place: the prefix, the x, the separator and the y. The collider
// merge's debug line is followed by the number of boxes it made, and its diagnostic line by the name
// of a block it skipped for want of a box collider.
inline constexpr const char* kSolidBlockPrefix = "Block ";
inline constexpr const char* kSolidBlockSeparator = ", ";
inline constexpr const char* kConsolidationCountLog = "EdgeConsolidator: solid boxes ";
inline constexpr const char* kConsolidationSkipLog = "EdgeConsolidator: no box collider on ";

// The spring's bounce state, and the state it rests in before and after a bounce.
inline constexpr const char* kSpringBounceState = "Bounce";
inline constexpr const char* kSpringRestState = "Rest";

// The activator signal's key: buttons send it with themselves as sender, and every switchable
// object listens on it and picks out its own senders. Objects with the tag never press a button.
inline constexpr const char* kActivatorSignal = "Activator";
inline constexpr const char* kDontPressTag = "DontPress";
// The fraction of a button cap's picture, from its bottom, that its cut material leaves undrawn.
inline constexpr const char* kCapCutProperty = "_CutBelow";
// The coloured block's animator states.
inline constexpr const char* kColoredOnState = "On";
inline constexpr const char* kColoredOffState = "Off";

// An info sign's text marks its line breaks with this; the sign puts a line break in its place.
inline constexpr const char* kInfoLineBreakMarker = "\\n";
inline constexpr const char* kInfoLineSeparator = "\n";

// The aim prediction's path markers: their objects' name and their sorting layer, above the level.
inline constexpr const char* kPredictionMarkerName = "PredictionMarker";
inline constexpr const char* kPredictionMarkerSortingLayer = kForegroundSortingLayer;
// The aiming target's arrow prefab and the layer it draws on, above the level.
inline constexpr const char* kTargetArrowName = "TargetArrow";
inline constexpr const char* kTargetArrowSortingLayer = kForegroundSortingLayer;
// The message a quality toggle sends its object's behaviours when it acts.
inline constexpr const char* kQualityToggleMessage = "OnQualityToggle";
// The sprite shader's texture property a texture swap sets.
inline constexpr const char* kSpriteTextureProperty = "_MainTex";
// Where a particle system's renderer goes unless told otherwise.
inline constexpr const char* kSortParticlesDefaultLayer = kParticleSortingLayer;

// The blasts' three sounds, the fires' shared loop, their flame state and name, and the remains'
// splash, bleeding and splat sounds.
inline constexpr const char* const kExplosionSounds[] = {"Explosion1", "Explosion2", "Explosion3"};
inline constexpr const char* kFireLoopSound = "FireLoop";
inline constexpr const char* kFlameState = "Flame";
inline constexpr const char* kFireName = "Fire";
inline constexpr const char* kOilSplashSound = "OilSplash";
inline constexpr const char* kBleedingLoopSound = "Bleeding";
inline constexpr const char* kSplatSound = "Splat";
// The bloodied blade's animator state, the tag of objects the level's edge zones leave alone and
// the name of the zone above the level.
inline constexpr const char* kBloodyState = "Bloody";
// The blade's animator state until it is bloodied.
inline constexpr const char* kCleanBladeState = "Clean";
inline constexpr const char* kCleanupIgnoredTag = "DontDestroy";
inline constexpr const char* kCleanupTopName = "CleanupTop";

// The object of a touch zone.
inline constexpr const char* kHandicapZoneName = "HandicapZone";

// The fans: the name of objects they never push, the shared loop's object (the sound's name with the
// sound manager's looped suffix) and sound, and the blades' two animator states.
inline constexpr const char* kFanIgnoredName = "GC";
inline constexpr const char* kFanSoundObject = "FanLoop (looped)";
inline constexpr const char* kFanSound = "FanLoop";
inline constexpr const char* kFanOnState = "FanOn";
inline constexpr const char* kFanOffState = "FanOff";

// The bubble's pop and the maker's line on each release, followed by the time.
inline constexpr const char* kBubblePopSound = "BubblePop";
inline constexpr const char* kBubbleReleasedLog = "BubbleMaker: bubble released at ";

// The zappers' switch signal and their shared hum.
inline constexpr const char* kZapperSwitchSignal = kActivatorSignal;
inline constexpr const char* kZapperHum = "ZapperHum";

// The boss robot: its animator state prefixes, each followed by its attack's suffix (the moving one
// is the fire's flame state), the sorting layer it spins out on, its time bombs' shared tick and the
// warning of a level record's boss type it has no attack for, followed by the value.
inline constexpr const char* kBossEnteringState = "Entering";
inline constexpr const char* kBossMovingState = kFlameState;
inline constexpr const char* kBossHitState = "Hit";
inline constexpr const char* kBossSpinOutState = "SpinOut";
inline constexpr const char* kBossSpinOutSortingLayer = kForegroundSortingLayer;
inline constexpr const char* kBombTickSound = "BombTick";
inline constexpr const char* kBossTypeLog = "HateBot2: no attack for boss type ";
// Each attack's suffix to the robot's animator state prefixes, in the boss types' order (time bombs,
// drill, buzzsaw, zapper, flamethrower, rampage).
inline constexpr const char* kBossAttackSuffixes[] = {"Bombs", "Drill", "Saw", "Zapper", "Flames", "Rampage"};
// The phone's lessons: the hand the player is taken to use until they choose, the placeholders a
// panel's texts hold for the hand and the side, and what replaces them.
inline constexpr const char* kTutorialDefaultHand = "right";
inline constexpr const char* kTutorialMirroredHand = "left";
inline constexpr const char* kTutorialHandPlaceholder = "[HAND]";
inline constexpr const char* kTutorialHandOpen = "";
inline constexpr const char* kTutorialHandClose = " hand";
inline constexpr const char* kTutorialSidePlaceholder = "[SIDE]";
inline constexpr const char* kTutorialSideDefault = "right";
inline constexpr const char* kTutorialSideMirrored = "left";
// The lessons' sounds, the three states of the first two panels' animator, the text the panels'
// "next" buttons queue (the hand-choice buttons queue the hand names above), the line logged as
// each routine starts, followed by its name, and the campaign levels that carry lessons.
inline constexpr const char* kTutorialSuccessSound = "TutorialSuccess";
inline constexpr const char* kTutorialFailureSound = "TutorialFailure";
inline constexpr const char* kTutorialElevatorSound = "TutorialExitOpen";
inline constexpr const char* kTutorialPanelStates[] = {"DragSideways", "LiftIn", "LiftAndThrow"};
// The pointer picture those two panels' states move.
inline constexpr const char* kTutorialHintName = "Hint";
inline constexpr const char* kTutorialNextMessage = "next";
inline constexpr const char* kTutorialRoutineLog = "TutorialMobile: routine ";
inline constexpr const char* kTutorialFirstLevel = "First Flicks";
inline constexpr const char* kTutorialSecondLevel = "Mind the Spikes";

// The game folder's scenes: the launch scene (the first, holding only the launcher), the desktop and
// phone front-end scenes it loads, and the object that marks a front-end scene, over which the player
// builds the game scene once it has loaded.
inline constexpr const char* kLaunchSceneObject = "Launch";
inline constexpr const char* const kGameSceneNames[] = {"Launch", "FrontEnd", "FrontEndMobile"};
inline constexpr const char* kFrontEndSceneMarker = "FrontEndScene";

} // namespace Game::Scene::SceneNames
