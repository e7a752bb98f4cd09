#pragma once
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/UIElement.h"
#include "Engine/VertexFormats.h"

class UIFontElement;
class WidgetHost;

// Widget kind: the text box. Localised text in a bitmap font, laid out into
// one quad per glyph: left-aligned text breaks at newlines and wraps, centred
// and right-aligned text is one line. An animated box reveals its text glyph
// by glyph and tells its host when it gets to the end by itself.
class UITextBox : public UIElement {
public:
    enum { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
    // A text's 16-bit indices address at most this many glyphs.
    static constexpr size_t kMaxGlyphs = 16384;

    // host: told when a reveal ends by itself; may be null.
    UITextBox(Properties &props, WidgetHost *host);
    ~UITextBox() override {}

    void Initialize(Properties &props) override;
    void Tick() override;
    bool IsMoving() const override { return visible && (voobEnabled || (animated && !finished)); }
    void Draw() override;
    // Sets the text as given (already localised) and lays it out.
    virtual void SetText(const std::string &text);

    // Lays the text out again and keeps its glyphs.
    void CalculateVertices();
    static int GetTextAlignmentForString(const std::string &alignment);
    void DrawStringAt(float x, float y, float *colour) const;
    // The font's texture and blending on, with the vertex and texture arrays; and off again.
    void BeginGlyphState() const;
    void EndGlyphState() const;

    void MSG_SetText(Properties &props);
    void MSG_Finish(Properties &props);

    const std::string &GetText() const { return text; }
    unsigned int GetGlyphCount() const { return glyphCount; }
    unsigned int GetRevealed() const { return revealed; }
    bool IsFinished() const { return finished; }
    const std::vector<VertexPosTex> &GetVertices() const { return vertices; }

protected:
    // Lays source out into the layout scratch; answers the glyphs laid out,
    // with end = the byte the layout stopped at (the text's end, or the
    // first glyph below the box); end is left alone without a font.
    unsigned int LayOut(const std::string &source, size_t &end) const;
    // Keeps the first glyphs of the scratch, with their indices.
    void Keep(unsigned int glyphs);

    WidgetHost *host;
    std::string text;
    boost::shared_ptr<UIFontElement> font;
    int alignment = kAlignLeft;
    bool animated = false;
    bool finished = false;
    bool finishRequested = false;
    bool dropShadow = true;
    float speed = 1.0f;
    float revealPosition = 0.0f;
    unsigned int revealed = 0;
    unsigned int glyphCount = 0;
    float fontScale = 1.0f;
    std::vector<VertexPosTex> vertices;
    std::vector<uint16_t> indices;
    // The text's and the arrays' bytes in the ledger's share.
    size_t textBytes = 0;
};
