/*
 * Makes placeholder textures, sound clips and an audio mixer in code, then packs them into asset
 * bundles or hands them back as start-up assets; clip sound goes to bank files in the data folder.
 * A table clip's name decides its sound: the hash seeds a small generator, and the name itself
 * selects song, voice, loop or effect. Made objects are held by owning pointers while bundle
 * entries and asset lists carry raw ones, so the owners must outlive the build. The Make functions
 * that fill a StartUpAssets gather into a local one and touch the caller's after the last step has
 * succeeded. MakeStartUpAssets replaces the caller's contents and the others append, so it has to
 * run before them; it also creates the folder that MakeSceneSounds writes into.
 */
#include "tools/databuilder/GameContentBuilder.h"

#include "Game/Scene/Front/AchievementTable.h"
#include "Game/Scene/Front/ConsoleResources.h"
#include "Game/Scene/Front/SceneSounds.h"
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Services/SceneMusicAndVoices.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Platform/Audio/VorlaMixEncoder.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/tests/MixerConstantBuilder.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/AudioClipBuilder.h"
#include "tools/databuilder/GameEffectPrefabs.h"
#include "tools/databuilder/GameLevelBuilder.h"
#include "tools/databuilder/PlaceholderArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace
{
std::string LowerCase(std::string text)
{
    for (char& c : text)
    {
        // tolower is undefined for negative values other than EOF, and a plain char may be signed,
        // so the byte goes through unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// FNV-1a: stable across runs and platforms, so a name keeps its colour.
uint32_t NameHash(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
    {
        // The product is meant to wrap modulo 2^32, which unsigned arithmetic guarantees. The xor
        // has to come before the multiply; swapping them gives a different hash and so changes
        // every generated sound.
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// A bundle's internal name: its file name without the extension, as the bundle reader splits names at dots.
std::string InternalName(const char* fileName)
{
    return std::filesystem::path(fileName).stem().string();
}

// Returns false when the file cannot be opened, written or renamed. It creates no folders, so the
// target's folder must exist before the call.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Written beside the target and renamed into place, so a failed write keeps the previous file.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner block ends the stream's life, so the file is closed before it is renamed; some
        // platforms refuse to rename a file that is still open.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
        {
            return false;
        }
    }
    std::error_code error;
    // This overload reports failure through the error code instead of throwing, so callers see one
    // bool for both kinds of failure.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// A small deterministic generator seeded by the clip's name.
class ClipRandom
{
public:
    // The shifts and xors in Next map zero to zero, so a zero seed would repeat 0 for ever; a
    // fixed nonzero state takes its place.
    explicit ClipRandom(uint32_t seed)
        : m_State(seed != 0 ? seed : 0x9E3779B9u)
    {
    }

    // Uniform in [0, 1).
    float Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and does not
        // round up to 1. Code that turns Next() * 6 into an index relies on this to stay within 0
        // to 5.
        return float(m_State >> 8) / float(1u << 24);
    }

    // Takes one draw from the generator. Adding, removing or reordering draws in a sample function
    // therefore changes what follows for the same name.
    float Between(float low, float high) { return low + (high - low) * Next(); }

private:
    uint32_t m_State;
};

constexpr float kTwoPi = 6.2831853f;
// Compared whole and with case in GeneratedClipKindOf: sndRain is a loop, while a longer name that
// starts the same way is an effect.
constexpr const char* kLoopNames[] = {"sndRain",      "sndZapperBuzz", "sndFans",
                                      "sndBloodGush", "sndBombFuse",   "sndFireCrackle1"};
// Paired by index with kIngameSongPitches, so the two arrays must keep the same length and order.
// MakeSceneSounds also borrows these names to give its playlist tracks their pitches.
constexpr const char* kIngameSongNames[] = {"sngIngame01", "sngIngame02", "sngIngame03", "sngIngame04"};
// The in-game songs' base pitches, a minor third apart so each can be told from the others.
constexpr float kIngameSongPitches[] = {220.0f, 261.63f, 311.13f, 369.99f};
// Semitones above the base pitch: a major pentatonic scale with the octave on top. Any two of
// these notes sound agreeable in sequence, so they can be picked at random.
constexpr int kSongScale[] = {0, 2, 4, 7, 9, 12};
constexpr float kSongNoteSeconds = 0.25f;

// Converts seconds to a count of mono samples, dropping the fraction.
size_t Frames(float seconds)
{
    return size_t(seconds * float(kPlaceholderClipRate));
}

// Rises and falls over `fade` seconds at both ends so notes and lines start and end without a click.
float Envelope(float t, float length, float fade)
{
    // With length 0.25 and fade 0.01, t = 0.005 gives 0.5 and t = 0.1 is clamped to 1. Times
    // outside the note give 0.
    return std::clamp(std::min(t, length - t) / fade, 0.0f, 1.0f);
}

// The name is used to look up a base pitch and nothing else; the notes come from the generator,
// which the caller has seeded. Two songs can thus share a pitch and still have different tunes.
std::vector<float> SongSamples(const std::string& name, ClipRandom& random, float seconds)
{
    // Drawn even when a fixed pitch replaces it below, so the notes that follow are the same for a
    // given seed whichever base is used.
    float base = random.Between(180.0f, 360.0f);
    for (size_t i = 0; i < std::size(kIngameSongNames); ++i)
    {
        if (name == kIngameSongNames[i])
        {
            base = kIngameSongPitches[i];
        }
    }
    std::vector<float> samples(Frames(seconds));
    const size_t noteFrames = Frames(kSongNoteSeconds);
    float phase = 0.0f;
    float pitch = base;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // True at sample 0 as well, so the first note is picked here and the starting value of
        // pitch is not heard.
        if (i % noteFrames == 0)
        {
            const int step = kSongScale[size_t(random.Next() * float(std::size(kSongScale)))];
            // Twelve semitones double the frequency: from a base of 220 Hz, step 7 gives about
            // 329.6 Hz and step 12 gives 440 Hz.
            pitch = base * std::exp2(float(step) / 12.0f);
        }
        const float t = float(i % noteFrames) / float(kPlaceholderClipRate);
        // The phase is accumulated rather than computed from the time, so it stays continuous when
        // the pitch changes. Wrapping it at a full turn keeps it small; a float growing through a
        // long song would lose precision and drift off pitch.
        phase = std::fmod(phase + kTwoPi * pitch / float(kPlaceholderClipRate), kTwoPi);
        samples[i] = 0.2f * Envelope(t, kSongNoteSeconds, 0.01f) * std::sin(phase);
    }
    return samples;
}

// A sine that glides from one pitch to between half and double it, such as 400 Hz to 600 Hz when
// the factor is 1.5, passing 500 Hz halfway through.
std::vector<float> VoiceSamples(ClipRandom& random)
{
    const GeneratedClipLength range = GeneratedClipLengthOf(GeneratedClipKind::Voice);
    const float length = random.Between(range.shortest, range.longest);
    const float from = random.Between(300.0f, 700.0f);
    const float to = from * random.Between(0.5f, 2.0f);
    std::vector<float> samples(Frames(length));
    float phase = 0.0f;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const float t = float(i) / float(kPlaceholderClipRate);
        const float pitch = from + (to - from) * t / length;
        // Because the pitch changes with every sample, the phase has to be summed step by step;
        // multiplying the current pitch by t would overshoot the intended glide.
        phase = std::fmod(phase + kTwoPi * pitch / float(kPlaceholderClipRate), kTwoPi);
        // The first sine covers half a turn over the clip, so loudness rises from zero, peaks at
        // 0.3 in the middle and falls back towards zero without a separate envelope.
        samples[i] = 0.3f * std::sin(3.1415927f * t / length) * std::sin(phase);
    }
    return samples;
}

std::vector<float> EffectSamples(ClipRandom& random)
{
    const GeneratedClipLength range = GeneratedClipLengthOf(GeneratedClipKind::Effect);
    const float length = random.Between(range.shortest, range.longest);
    // Next is below 1, so truncation gives 0, 1 or 2 with near equal chance, one value for each
    // case of the switch.
    const int shape = int(random.Next() * 3.0f);
    // Also drawn for the noise burst, which does not use it. The noise then takes one further draw
    // per sample, whereas the other two shapes take none.
    const float pitch = random.Between(400.0f, 1600.0f);
    std::vector<float> samples(Frames(length));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const float t = float(i) / float(kPlaceholderClipRate);
        float value = 0.0f;
        switch (shape)
        {
            case 0: // a noise burst
                // The decay is scaled by the clip's length, so short and long bursts alike fall to
                // e^-5, about 0.7 percent, at their end.
                value = random.Between(-1.0f, 1.0f) * std::exp(-5.0f * t / length);
                break;
            case 1: // clicks every 20 ms, each ringing for 2 ms
                value = std::fmod(t, 0.02f) < 0.002f ? std::sin(kTwoPi * pitch * t) : 0.0f;
                break;
            default: // a chime of two inharmonic partials
                // The partials can add up to 1 + 0.5, so dividing by 1.5 keeps the value within -1
                // to 1 before the common gain of 0.3.
                value = (std::sin(kTwoPi * pitch * t) + 0.5f * std::sin(kTwoPi * pitch * 2.76f * t)) *
                        std::exp(-4.0f * t / length) / 1.5f;
                break;
        }
        samples[i] = 0.3f * value * Envelope(t, length, 0.002f);
    }
    return samples;
}

// Whole cycles of every partial fit the loop, so it begins and ends at a zero crossing and repeats
// without a click.
std::vector<float> LoopSamples(ClipRandom& random)
{
    // Loops have equal shortest and longest lengths, so either would do. If that range is ever
    // widened, this still takes the shortest.
    const float length = GeneratedClipLengthOf(GeneratedClipKind::Loop).shortest;
    // Rounds the number of cycles and not the pitch. For a 2 second loop, a draw of 100.3 Hz gives
    // 200.6 cycles, rounded to 201, and so a pitch of 100.5 Hz.
    const float cycles = std::round(random.Between(60.0f, 240.0f) * length);
    const float pitch = cycles / length;
    // The loudness wobble is fitted in the same way: a draw of 3.4 becomes 3 swells per loop, or
    // 1.5 Hz over 2 seconds. Otherwise the volume would jump at the seam.
    const float wobble = std::round(random.Between(1.0f, 6.0f)) / length;
    std::vector<float> samples(Frames(length));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const float t = float(i) / float(kPlaceholderClipRate);
        // The second partial is exactly three times the pitch, so it too completes whole cycles.
        // The wobble factor runs from 0.5 to 1, which keeps the peak within 0.26.
        samples[i] = 0.2f * (0.75f + 0.25f * std::cos(kTwoPi * wobble * t)) *
                     (std::sin(kTwoPi * pitch * t) + 0.3f * std::sin(kTwoPi * 3.0f * pitch * t));
    }
    return samples;
}
} // namespace

// Lets a unique_ptr own an engine object: it is released through DeleteObjectNow, matching its
// creation by CreateObjectByClassID, and not by a plain delete.
void DeleteMadeAsset::operator()(Object* object) const
{
    DeleteObjectNow(object);
}

// Tests are case-sensitive, so this needs the name as the table spells it, before lower-casing. A
// name that matches nothing counts as an effect.
GeneratedClipKind GeneratedClipKindOf(const std::string& name)
{
    if (name.starts_with("sng"))
    {
        return GeneratedClipKind::Song;
    }
    if (name.starts_with("voc"))
    {
        return GeneratedClipKind::Voice;
    }
    for (const char* loop : kLoopNames)
    {
        if (name == loop)
        {
            return GeneratedClipKind::Loop;
        }
    }
    return GeneratedClipKind::Effect;
}

// Lengths in seconds. Voices and effects draw a length from their range; equal ends mean a fixed
// length. Scene music does not use the song entry, since MakeSceneSounds passes its own lengths.
GeneratedClipLength GeneratedClipLengthOf(GeneratedClipKind kind)
{
    switch (kind)
    {
        case GeneratedClipKind::Song:
            return {30.0f, 30.0f};
        case GeneratedClipKind::Voice:
            return {0.4f, 1.2f};
        case GeneratedClipKind::Loop:
            return {2.0f, 2.0f};
        case GeneratedClipKind::Effect:
        default:
            return {0.1f, 0.6f};
    }
}

// The generator is seeded from the name alone, so a clip's sound does not depend on which clips
// were made before it. The hash sees upper and lower case as different.
std::vector<float> GeneratedClipSamples(const std::string& name)
{
    ClipRandom random(NameHash(name));
    switch (GeneratedClipKindOf(name))
    {
        case GeneratedClipKind::Song:
            return SongSamples(name, random, GeneratedClipLengthOf(GeneratedClipKind::Song).longest);
        case GeneratedClipKind::Voice:
            return VoiceSamples(random);
        case GeneratedClipKind::Loop:
            return LoopSamples(random);
        case GeneratedClipKind::Effect:
        default:
            return EffectSamples(random);
    }
}

// The path is relative to the data folder: sndRain gives a file called sndrain.bank. Names that
// differ only in case share a path, and the later one written replaces the earlier.
std::string PlaceholderClipBankPath(const std::string& name)
{
    return std::string("Raw/") + kPlaceholderClipFolder + "/" + LowerCase(name) + ".bank";
}

// Returns false for a size that is not positive or when the texture refuses its storage or pixels.
// The name chooses the art, and its lower-cased form becomes the texture's name once the pixels
// are in.
bool PaintPlaceholderTexture(Texture2D& texture, const std::string& name, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || !texture.InitTexture(width, height, int32_t(TextureFormat::RGBA32), 0, 1, 0))
    {
        return false;
    }
    // Drawn top row first, as the game's source rectangles count; the texture's rows run bottom up.
    const PlaceholderCanvas art = PaintPlaceholderArt(name, width, height);
    std::vector<ColorRGBA32> texels(art.Texels().size());
    for (int32_t y = 0; y < height; ++y)
    {
        // Copies whole rows in reverse order: in a picture 4 rows high, row 0 goes to row 3 and
        // row 1 to row 2. The offsets are widened to size_t before multiplying so that large sizes
        // do not overflow an int.
        std::memcpy(texels.data() + size_t(height - 1 - y) * size_t(width),
                    art.Texels().data() + size_t(y) * size_t(width), size_t(width) * sizeof(ColorRGBA32));
    }
    if (!texture.SetPixels32(0, texels.data(), int32_t(texels.size())))
    {
        return false;
    }
    texture.SetName(LowerCase(name).c_str());
    return true;
}

namespace
{
// A clip of the samples named `name`, kept in `made`, its sound in a bank file of its own at `bankPath`
// in the data folder (the bundle or resources hold its record); null when it cannot be made.
Object* MakeClip(const std::vector<float>& samples, const std::string& bankPath, const std::string& name,
                 const std::string& dataFolder, std::vector<std::unique_ptr<Object, DeleteMadeAsset>>& made)
{
    auto* clip = dynamic_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
    if (clip == nullptr)
    {
        return nullptr;
    }
    // Ownership is handed over before the steps that can fail, so returning null below still
    // leaves the clip to be freed with the list. The pointer returned on success is not an owning
    // one.
    made.emplace_back(clip);
    std::vector<uint8_t> bank;
    const std::vector<uint8_t> ogg = VorlaMix::EncodeOggVorbis(samples, 1, int(kPlaceholderClipRate), 0.0f);
    // The order matters: encoding must give data before the bank is built, and the bank must be
    // built before it is written. A bank written here stays on disk even if the caller fails
    // later.
    if (ogg.empty() || !BuildAudioClip(ogg, bankPath.c_str(), *clip, bank, nullptr) ||
        !WriteFile(std::filesystem::path(dataFolder) / bankPath, bank))
    {
        return nullptr;
    }
    clip->SetName(name.c_str());
    return clip;
}

// The table entry's placeholder, made, kept in `made` and named lower-cased; null when it cannot be
// made or is a clip without a data folder to write its bank into. A clip's bank is written there.
Object* MakeTableAsset(const Game::GameAssetEntry& entry, const std::string& dataFolder,
                       std::vector<std::unique_ptr<Object, DeleteMadeAsset>>& made)
{
    if (entry.kind == Game::GameAssetKind::Texture)
    {
        auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        if (texture == nullptr)
        {
            return nullptr;
        }
        made.emplace_back(texture);
        return PaintPlaceholderTexture(*texture, entry.name, entry.width, entry.height) ? texture : nullptr;
    }
    if (entry.kind != Game::GameAssetKind::Clip || dataFolder.empty())
    {
        return nullptr;
    }
    // The samples are made from the name as spelled in the table, since both the kind and the seed
    // depend on its case; the bank path and the clip's name are lower-cased.
    return MakeClip(GeneratedClipSamples(entry.name), PlaceholderClipBankPath(entry.name), LowerCase(entry.name),
                    dataFolder, made);
}

// Tells entries to skip from entries that failed. It must accept the same kinds as MakeTableAsset:
// one accepted here but refused there would fail the whole bundle, and the reverse would leave the
// asset out silently.
bool MakesTableAsset(const Game::GameAssetEntry& entry, const std::string& dataFolder)
{
    return entry.kind == Game::GameAssetKind::Texture ||
           (entry.kind == Game::GameAssetKind::Clip && !dataFolder.empty());
}
} // namespace

bool BuildGameContentBundle(Game::GameAssetBundle bundle, std::vector<uint8_t>& container,
                            const std::vector<BundleAssetEntry>& extra, const std::string& dataFolder)
{
    const char* file = bundle == Game::GameAssetBundle::Main ? Game::ContentNames::kMainBundleFile
                                                             : Game::ContentNames::kInitialBundleFile;
    AssetBundleBuild build;
    build.name = InternalName(file);
    // Owns the table's placeholders until the function returns. The build below holds raw pointers
    // to them, so they must live until BuildAssetBundle has finished. The extra assets remain the
    // caller's.
    std::vector<std::unique_ptr<Object, DeleteMadeAsset>> made;
    // Counts on through both loops, so no two stored objects get the same id. Ids follow the
    // table's order and then the extras', so reordering either renumbers the objects.
    int64_t localID = 2;
    for (const Game::GameAssetEntry& entry : Game::kGameAssets)
    {
        if (entry.bundle != bundle || !MakesTableAsset(entry, dataFolder))
        {
            continue;
        }
        Object* asset = MakeTableAsset(entry, dataFolder, made);
        if (asset == nullptr)
        {
            return false;
        }
        build.objects.push_back(StoredObject{localID++, asset, 0});
        build.assets.push_back(BundleAssetEntry{LowerCase(entry.name), asset, {}});
    }
    for (const BundleAssetEntry& entry : extra)
    {
        // Added without the duplicate check used for the preload below, so the caller must not
        // pass an asset twice or after an earlier entry has preloaded it; it would be stored under
        // two ids.
        build.objects.push_back(StoredObject{localID++, entry.asset, 0});
        // A prefab's components, materials and shaders go into the bundle beside it.
        for (Object* object : entry.preload)
        {
            // An object may be shared by several prefabs, or a preload list may name its own main
            // asset. It is stored once, under its first id, while the entry below keeps its full
            // preload list.
            if (std::none_of(build.objects.begin(), build.objects.end(),
                             [&](const StoredObject& stored) { return stored.object == object; }))
            {
                build.objects.push_back(StoredObject{localID++, object, 0});
            }
        }
        build.assets.push_back(BundleAssetEntry{LowerCase(entry.path), entry.asset, entry.preload});
    }
    return BuildAssetBundle(build, {}, container);
}

bool MakeStartUpAssets(const std::string& dataFolder, StartUpAssets& assets)
{
    std::error_code error;
    // Has to come before any clip is made, because WriteFile does not create folders. A folder
    // that already exists is not an error.
    std::filesystem::create_directories(std::filesystem::path(dataFolder) / "Raw" / kPlaceholderClipFolder, error);
    if (error)
    {
        return false;
    }
    StartUpAssets made;
    for (const char* name : Game::kStartUpAssetNames)
    {
        // One side is turned into a std::string so that the text is compared; comparing two char
        // pointers would compare addresses.
        const auto entry = std::find_if(std::begin(Game::kGameAssets), std::end(Game::kGameAssets),
                                        [&](const Game::GameAssetEntry& e) { return std::string(e.name) == name; });
        // A start-up name that is absent from the table gives null and fails the call, just as an
        // asset that could not be made does.
        Object* asset = entry != std::end(Game::kGameAssets) ? MakeTableAsset(*entry, dataFolder, made.made) : nullptr;
        if (asset == nullptr)
        {
            return false;
        }
        made.assets.emplace_back(name, asset);
    }
    // Replaces whatever the caller's object held, including ownership of earlier assets. On the
    // failure paths above it is left untouched, though bank files already written remain.
    assets = std::move(made);
    return true;
}

// Works in two passes: collect the names and sizes the scene tables mention, then paint one
// texture per distinct name. Conflicting sizes are found before any texture is made.
bool MakeScenePrefabArt(StartUpAssets& assets)
{
    std::map<std::string, std::pair<int32_t, int32_t>> sizes;
    const auto note = [&](const Game::Scene::PrefabArt& art)
    {
        if (art.name == nullptr || art.generated)
        {
            return true;
        }
        // emplace keeps the first size noted for a name. If an icon was noted as 32 by 32, meeting
        // it again at that size is fine, but 64 by 64 returns false, since one texture cannot
        // serve both.
        const auto [at, fresh] = sizes.emplace(art.name, std::make_pair(int32_t(art.width), int32_t(art.height)));
        return fresh || at->second == std::make_pair(int32_t(art.width), int32_t(art.height));
    };
    for (const Game::Scene::PrefabDescription& d : Game::Scene::kPrefabDescriptions)
    {
        if (!note(d.art) || !note(d.editorArt))
        {
            return false;
        }
        for (const Game::Scene::PrefabChild& child : d.children)
        {
            if (!note(child.art))
            {
                return false;
            }
        }
    }
    for (const Game::Scene::SceneSpriteArt& decal : Game::Scene::kSceneSpriteSets)
    {
        if (!note(decal.art))
        {
            return false;
        }
    }
    for (const Game::Scene::AchievementEntry& entry : Game::Scene::kAchievementTable)
    {
        if (!note(entry.icon))
        {
            return false;
        }
    }
    StartUpAssets made;
    // The map iterates in name order, so the textures come out in the same order whatever the
    // order of the tables.
    for (const auto& [name, size] : sizes)
    {
        auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        if (texture == nullptr)
        {
            return false;
        }
        made.made.emplace_back(texture);
        if (!PaintPlaceholderTexture(*texture, name, size.first, size.second))
        {
            return false;
        }
        made.assets.emplace_back(std::string(Game::Scene::kPrefabArtFolder) + name, texture);
    }
    for (auto& owned : made.made)
    {
        // Moves ownership to the caller. Without this the textures would be destroyed with the
        // local list, leaving dangling pointers in the asset entries appended below. Moving a
        // unique_ptr does not move the object, so those pointers stay valid.
        assets.made.push_back(std::move(owned));
    }
    assets.assets.insert(assets.assets.end(), made.assets.begin(), made.assets.end());
    return true;
}

bool MakeConsoleArt(StartUpAssets& assets)
{
    StartUpAssets made;
    for (const Game::Scene::ConsoleResources::Texture& entry : Game::Scene::ConsoleResources::kTextures)
    {
        auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        if (texture == nullptr)
        {
            return false;
        }
        made.made.emplace_back(texture);
        constexpr int32_t kSize = 8;
        if (!texture->InitTexture(kSize, kSize, int32_t(TextureFormat::RGBA32), 0, 1, 0))
        {
            return false;
        }
        // One flat colour over the whole square, so the bottom-up row order of textures needs no
        // handling here.
        const std::vector<ColorRGBA32> texels(size_t(kSize * kSize), ColorRGBA32(entry.r, entry.g, entry.b, entry.a));
        if (!texture->SetPixels32(0, texels.data(), int32_t(texels.size())))
        {
            return false;
        }
        const std::string path = entry.path;
        // Takes the part after the last slash. With no slash, rfind returns npos, and adding 1
        // wraps to 0, so the whole path is kept. The asset entry below is still listed under the
        // full path.
        texture->SetName(path.substr(path.rfind('/') + 1).c_str());
        made.assets.emplace_back(path, texture);
    }
    for (auto& owned : made.made)
    {
        assets.made.push_back(std::move(owned));
    }
    assets.assets.insert(assets.assets.end(), made.assets.begin(), made.assets.end());
    return true;
}

// Builds the mixer twice over: as linked objects (groups, snapshot, mixer) and as the constant
// made from the recipe. Both use the order of the names array, so a group's position there fixes
// its GUID, parent and parameter indices.
bool MakeSceneMixer(StartUpAssets& assets)
{
    using namespace Game::Scene;
    StartUpAssets made;
    auto* mixer = dynamic_cast<AudioMixer*>(CreateObjectByClassID(AudioMixer::kClassID, 0, kMemBaseObject));
    auto* snapshot =
        dynamic_cast<AudioMixerSnapshot*>(CreateObjectByClassID(AudioMixerSnapshot::kClassID, 0, kMemBaseObject));
    if (mixer == nullptr || snapshot == nullptr)
    {
        return false;
    }
    made.made.emplace_back(mixer);
    made.made.emplace_back(snapshot);
    mixer->SetName(kSceneMixerName);
    made.assets.emplace_back(std::string(kSceneMixerFolder) + kSceneMixerName, mixer);

    // The master first, then its three children; each group's volume and pitch parameters in turn.
    const char* const names[] = {kSceneMixerMaster, kSceneMixerEffects, kSceneMixerMusic, kSceneMixerVoices};
    MixerTest::MixerRecipe recipe;
    std::vector<float> values;
    std::vector<AudioMixerGroup*> groups;
    for (uint32_t i = 0; i < std::size(names); ++i)
    {
        // Group 0 has parent -1 and the rest have parent 0. The last two numbers index the
        // snapshot's values: group 2 has its volume at 4 and its pitch at 5.
        recipe.groups.push_back(MixerTest::Group(i == 0 ? -1 : 0, i * 2, i * 2 + 1));
        recipe.groupNames += names[i];
        // The names are packed into one string, with a zero byte ending each, so push_back is
        // used; appending an empty literal would add nothing.
        recipe.groupNames.push_back('\0');
        // A volume of 0 dB and a pitch of 1 leave the sound unchanged. They must be pushed in this
        // order to match the indices given to the group above.
        values.push_back(0.0f);
        values.push_back(1.0f);
        auto* group =
            dynamic_cast<AudioMixerGroup*>(CreateObjectByClassID(AudioMixerGroup::kClassID, 0, kMemBaseObject));
        if (group == nullptr)
        {
            return false;
        }
        made.made.emplace_back(group);
        group->SetName(names[i]);
        // The constant's group i has the GUID {i + 1, 2, 3, 4}.
        group->m_GroupID = GUID{{i + 1, 2, 3, 4}};
        group->m_AudioMixer = PPtr<AudioMixer>(mixer->GetInstanceID());
        groups.push_back(group);
        made.assets.emplace_back(std::string(kSceneMixerFolder) + names[i], group);
    }
    for (size_t i = 1; i < groups.size(); ++i)
    {
        // Starts at 1 because group 0 is the master, and agrees with the parent index 0 given to
        // these groups in the recipe.
        groups[0]->m_Children.push_back(PPtr<AudioMixerGroup>(groups[i]->GetInstanceID()));
    }
    recipe.snapshots = {{kSceneMixerSnapshot, values, {}, {}}};
    // The options screen sets the three children's volumes, in decibels, by these names.
    recipe.exposed = {Game::Scene::ServiceNames::kMixerSFXVolume, Game::Scene::ServiceNames::kMixerMusicVolume,
                      Game::Scene::ServiceNames::kMixerVoiceVolume};
    // The volume slots of groups 1, 2 and 3, by the rule i * 2, in the same order as the exposed
    // names. Reordering the groups or adding a parameter per group means changing these as well.
    recipe.exposedIndices = {2, 4, 6};
    snapshot->SetName(kSceneMixerSnapshot);
    snapshot->m_AudioMixer = PPtr<AudioMixer>(mixer->GetInstanceID());
    made.assets.emplace_back(std::string(kSceneMixerFolder) + kSceneMixerSnapshot, snapshot);
    mixer->m_MasterGroup = PPtr<AudioMixerGroup>(groups[0]->GetInstanceID());
    mixer->m_Snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot->GetInstanceID()));
    mixer->m_StartSnapshot = PPtr<AudioMixerSnapshot>(snapshot->GetInstanceID());
    // Done after the recipe has its groups, values, snapshot and exposed names. The constant is
    // built with the mixer's own allocator, which ties its memory to the mixer.
    mixer->SetConstant(MixerTest::Build(recipe, mixer->GetBlobAllocator()));

    for (auto& owned : made.made)
    {
        assets.made.push_back(std::move(owned));
    }
    assets.assets.insert(assets.assets.end(), made.assets.begin(), made.assets.end());
    return true;
}

// Makes effects, music and voice lines in turn and writes a bank for each. The bank folder must
// already exist under the data folder, and the results are appended to the caller's after the last
// clip succeeds.
bool MakeSceneSounds(const std::string& dataFolder, StartUpAssets& assets)
{
    StartUpAssets made;
    for (const Game::Scene::SceneSound& sound : Game::Scene::kSceneSounds)
    {
        // The scene's names are its own, so its banks carry a prefix the game's table does not use.
        const std::string bankName = std::string("scene") + sound.name;
        ClipRandom random(NameHash(bankName));
        // The table's loop flag chooses the kind of sound here, not the name's prefix as in
        // GeneratedClipSamples. The prefixed name gives the seed and the bank path, while the clip
        // keeps its plain name.
        Object* clip = MakeClip(sound.loop ? LoopSamples(random) : EffectSamples(random),
                                PlaceholderClipBankPath(bankName), sound.name, dataFolder, made.made);
        if (clip == nullptr)
        {
            return false;
        }
        made.assets.emplace_back(std::string(Game::Scene::kSceneSoundFolder) + sound.name, clip);
    }

    // The music: short placeholder songs, the playlist's three a minor third apart like the other
    // generation's in-game songs.
    struct Track
    {
        std::string name;
        float seconds;
    };

    // These three must stay first and stay three: the loop below treats index 3 and up as playlist
    // tracks.
    std::vector<Track> tracks = {{Game::Scene::kMenuTrack, Game::Scene::kMenuTrackSeconds},
                                 {Game::Scene::kBossTrack, Game::Scene::kMenuTrackSeconds},
                                 {Game::Scene::kCreditsTrack, Game::Scene::kMenuTrackSeconds}};
    for (const char* level : Game::Scene::kLevelTracks)
    {
        tracks.push_back({level, Game::Scene::kLevelTrackSeconds});
    }
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const std::string bankName = "sceneMusic" + tracks[i].name;
        // The playlist's tracks take the in-game songs' names for their pitches.
        const std::string pitchName = i >= 3 ? kIngameSongNames[(i - 3) % std::size(kIngameSongNames)] : bankName;
        ClipRandom random(NameHash(bankName));
        Object* clip = MakeClip(SongSamples(pitchName, random, tracks[i].seconds), PlaceholderClipBankPath(bankName),
                                tracks[i].name, dataFolder, made.made);
        if (clip == nullptr)
        {
            return false;
        }
        made.assets.emplace_back(std::string(Game::Scene::kSceneMusicFolder) + tracks[i].name, clip);
    }
    for (const char* list : Game::Scene::kSceneVoiceLists)
    {
        // Lines are numbered from 1, and the number is appended straight to the list's name. Each
        // line has its own seed and so its own length and glide.
        for (int32_t line = 1; line <= Game::Scene::kSceneVoiceLines; ++line)
        {
            const std::string name = list + std::to_string(line);
            const std::string bankName = "sceneVoice" + name;
            ClipRandom random(NameHash(bankName));
            Object* clip =
                MakeClip(VoiceSamples(random), PlaceholderClipBankPath(bankName), name, dataFolder, made.made);
            if (clip == nullptr)
            {
                return false;
            }
            made.assets.emplace_back(std::string(Game::Scene::kSceneVoiceFolder) + name, clip);
        }
    }
    for (auto& owned : made.made)
    {
        assets.made.push_back(std::move(owned));
    }
    assets.assets.insert(assets.assets.end(), made.assets.begin(), made.assets.end());
    return true;
}

bool WriteGameBootstrap(const std::string& dataFolder)
{
    static const char kMarker[] = "bootstrap\n";
    // The size of the array includes the closing zero byte, which is left out, so the file holds
    // the ten bytes of the text.
    return WriteFile(std::filesystem::path(dataFolder) / Game::kBootstrapSceneMarkerFile,
                     std::vector<uint8_t>(kMarker, kMarker + sizeof(kMarker) - 1));
}

// Writes both bundles, Initial and then Main, into the Raw folder. They are replaced one at a
// time, so if Main fails the new Initial bundle is already in place.
bool WriteGameContent(const std::string& dataFolder, const std::vector<StoredText>& mainBundleTexts)
{
    // Owns the text assets that mainExtra points to, so it must last until the Main bundle is
    // built.
    std::vector<MadeTextAsset> texts;
    std::vector<BundleAssetEntry> mainExtra;
    for (const StoredText& text : mainBundleTexts)
    {
        MadeTextAsset asset = MakeStoredTextAsset(text);
        if (asset == nullptr)
        {
            return false;
        }
        // The raw pointer is taken before the owner is moved on the next line; after the move,
        // asset would hold null.
        mainExtra.push_back(BundleAssetEntry{text.path, asset.get(), {}});
        texts.push_back(std::move(asset));
    }
    const std::filesystem::path raw = std::filesystem::path(dataFolder) / "Raw";
    std::error_code error;
    std::filesystem::create_directories(raw / kPlaceholderClipFolder, error);
    if (error)
    {
        return false;
    }
    SpecialLevelAlertObjects alert;
    if (!MakeSpecialLevelAlert(alert))
    {
        return false;
    }
    bool written = true;
    for (Game::GameAssetBundle bundle : {Game::GameAssetBundle::Initial, Game::GameAssetBundle::Main})
    {
        std::vector<uint8_t> container;
        const char* file = bundle == Game::GameAssetBundle::Main ? Game::ContentNames::kMainBundleFile
                                                                 : Game::ContentNames::kInitialBundleFile;
        std::vector<BundleAssetEntry> prefabs;
        if (bundle == Game::GameAssetBundle::Main)
        {
            prefabs = mainExtra;
            prefabs.push_back(SpecialLevelAlertEntry(alert));
        }
        if (!BuildGameContentBundle(bundle, container, prefabs, dataFolder) || !WriteFile(raw / file, container))
        {
            // Leaves the loop instead of returning, so that the alert's objects are still
            // destroyed below.
            written = false;
            break;
        }
    }
    // Comes after the loop because the Main bundle's entry refers to the alert's objects while it
    // is being built.
    DestroySpecialLevelAlert(alert);
    return written;
}
