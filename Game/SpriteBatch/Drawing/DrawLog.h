#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
// One call into the shared sprite batch, as a test sees it.
struct DrawRecord
{
    enum class Kind : int32_t
    {
        Begin,
        End,
        Sprite,
        Text,
        FullScreenQuad,
        Blood,
    };

    Kind kind = Kind::Sprite;
    // Begin: the run's index in the frame and its sort mode.
    int32_t run = 0;
    int32_t sortMode = 0;
    // The material instance in force (Begin) or drawn with; empty for none.
    std::string material;
    // The material type in force when the record was made (a MaterialType value).
    int32_t materialType = 0;
    std::string texture;
    // Sprites: the resolved position, source frame and three-axis scale; text and quads: position.
    float position[2] = {};
    float frame[4] = {};
    float color[4] = {};
    float rotation = 0.0f;
    float origin[2] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    int32_t effects = 0;
    float layer = 0.0f;
    std::string text;
    int32_t fontSize = 0;
};

// The sprite batch's calls of the current and of the last frame. The player installs none; a test
// installs one with SpriteBatch::SetDrawLog and turns the frame over before each frame.
class DrawLog
{
public:
    void Add(DrawRecord record) { m_Current.push_back(std::move(record)); }

    // The current frame becomes the last one; a new frame starts empty.
    void NextFrame();

    const std::vector<DrawRecord>& Current() const { return m_Current; }

    const std::vector<DrawRecord>& Last() const { return m_Last; }

    // A stable hash of a frame's records (FNV-1a over every field).
    static uint64_t Hash(const std::vector<DrawRecord>& records);

private:
    std::vector<DrawRecord> m_Current;
    std::vector<DrawRecord> m_Last;
};
} // namespace Game
