#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/GUI/GUILayoutEntry.h"

#include <cstdint>

// Layout groups: entries that arrange their children in one column or one row, sized from the root
// by a width pass and then a height pass; the scroll group lets its content outgrow it.
namespace VorlaEngine
{
class GUILayoutGroup : public GUILayoutEntry
{
public:
    Managed::List<GUILayoutEntry*>* entries;
    bool isVertical;
    bool resetCoords;
    float spacing;
    int32_t windowID;
    int32_t cursor;
    int32_t stretchableCountX;
    int32_t stretchableCountY;
    bool userSpecifiedWidth;
    bool userSpecifiedHeight;
    float childMinWidth;
    float childMaxWidth;
    float childMinHeight;
    float childMaxHeight;
    RectOffset* m_Margin;

    static void Construct(GUILayoutGroup* self);
    static GUILayoutGroup* New();

    void Add(GUILayoutEntry* entry);
    // The next recorded child; past the end the argument error names the cursor, the count and the
    // current event's raw type, and the cursor stays.
    GUILayoutEntry* GetNext();

    void ResetCursor() { cursor = 0; }

    Managed::String* ToString() override;

    RectOffset* get_margin() override { return m_Margin; }

    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    void ApplyStyleSettings(GUIStyle* style) override;
    void ApplyOptions(GUILayoutOptions* options) override;

private:
    GUILayoutEntry& Child(int32_t index);
    bool IsSpace(GUILayoutEntry& entry) const;
    std::string TreeText();
};

class GUIScrollGroup : public GUILayoutGroup
{
public:
    float calcMinWidth;
    float calcMaxWidth;
    float calcMinHeight;
    float calcMaxHeight;
    float clientWidth;
    float clientHeight;
    bool allowHorizontalScroll;
    bool allowVerticalScroll;
    bool needsHorizontalScrollbar;
    bool needsVerticalScrollbar;
    GUIStyle* horizontalScrollbar;
    GUIStyle* verticalScrollbar;

    static void Construct(GUIScrollGroup* self);

    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
};
} // namespace VorlaEngine
