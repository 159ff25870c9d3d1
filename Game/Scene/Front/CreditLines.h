#pragma once

#include <cstdint>

// The lines the credits roll shows, in order: headings and single credits centred, lists of names on
// the left, a name and its role as a left line followed by a right one. A null text is a blank row.
namespace Game::Scene::CreditLines
{
enum class Place : int32_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};

struct Line
{
    const char* text;
    Place place;
};

inline constexpr Line kBlank{nullptr, Place::Center};

inline constexpr Line kLines[] = {
    {"VORLA", Place::Center},
    kBlank,
    {"A physics puzzle for small fingers", Place::Center},
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    {"DESIGN AND CODE", Place::Center},
    kBlank,
    {"The Vorla team", Place::Left},
    {"Game and engine", Place::Right},
    {"Level design", Place::Left},
    {"Every room, every trap", Place::Right},
    {"User interface", Place::Left},
    {"Menus, dialogs, editor", Place::Right},
    kBlank,
    kBlank,
    {"ART AND SOUND", Place::Center},
    kBlank,
    {"Generated art", Place::Left},
    {"Built from our own recipes", Place::Right},
    {"Generated sound", Place::Left},
    {"Built from our own recipes", Place::Right},
    kBlank,
    kBlank,
    {"TESTING", Place::Center},
    kBlank,
    {"Scripted players", Place::Left},
    {"Scripted critters", Place::Left},
    {"Everyone who flicked a crate too far", Place::Left},
    kBlank,
    kBlank,
    kBlank,
    kBlank,
    {"Thank you for playing", Place::Center},
};
} // namespace Game::Scene::CreditLines
