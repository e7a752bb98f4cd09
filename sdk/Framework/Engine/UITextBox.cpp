/*
 * Turns a string into textured quads once, when the text is set, and redraws them each frame.
 * SetText lays the text out into a scratch array shared by all boxes, settles the memory share,
 * then has Keep copy the result into the box before another layout can overwrite it. Tick only
 * moves the count of revealed glyphs, and Draw shows that many from the front of the arrays, so a
 * reveal needs no new layout. The scratch arrays are static and unguarded, so layout and drawing
 * must stay on one thread.
 */
#include "Engine/UITextBox.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

#include "Engine/Application.h"
#include "Engine/ScriptLedger.h"
#include "Engine/UIFontElement.h"
#include "Engine/WidgetHost.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "Util/Log.h"

namespace {

// A glyph corner as drawn: position, texture coordinate and colour, so the
// shadow and the text go in one draw.
struct ColouredVertex {
    float x, y, z, u, v;
    float rgba[4];
};

// Game thread only: the one draw in flight reuses it.
std::vector<ColouredVertex> sDrawVertices;
// Game thread only: a text is laid out here before the box keeps its glyphs.
std::vector<VertexPosTex> sLayout;
// Grows only. The index pattern depends on a quad's position and not on the text, so entries built
// for one box serve the next.
std::vector<uint16_t> sDrawIndices;

// Width of the drawn quad, not the pen's advance: leading -1, body 6, trailing 1 give a quad of 8
// but an advance of 6.
float AbsWidth(const tagFontCharWidth &cw) {
    return std::fabs(float(cw.leading)) + std::fabs(float(cw.body)) + std::fabs(float(cw.trailing));
}

}  // namespace

UITextBox::UITextBox(Properties &props, WidgetHost *host) : UIElement(props), host(host) {
    std::string fontName;
    if (props.Get<std::string>("font", fontName) && gApplication) gApplication->GetResource(fontName, font);
    props.Get<bool>("animated", animated);
    props.Get<float>("speed", speed);
    props.Get<float>("fontscale", fontScale);
    std::string align;
    if (props.Get<std::string>("alignment", align)) alignment = GetTextAlignmentForString(align);
    props.Get<bool>("drop_shadow", dropShadow);
    HandleMessage("SetText", Handler(this, &UITextBox::MSG_SetText));
    HandleMessage("Finish", Handler(this, &UITextBox::MSG_Finish));
}

void UITextBox::Initialize(Properties &props) {
    std::string key;
    props.Get<std::string>("text", key);
    SetText(GetLocalizedStringForKey(key));
}

int UITextBox::GetTextAlignmentForString(const std::string &alignment) {
    if (alignment == "right") return kAlignRight;
    if (alignment == "left") return kAlignLeft;
    if (alignment == "center") return kAlignCenter;
    Log(kLogPrint, "Unknown text alignment specified: '%s'\n", alignment.c_str());
    return kAlignLeft;
}

// The rate is read before SetText restarts the reveal. Clearing finishRequested lets the end of
// the new reveal be reported to the host again.
void UITextBox::MSG_SetText(Properties &props) {
    std::string key;
    props.Get<std::string>("text", key);
    props.Get<float>("textrate", speed);
    SetText(GetLocalizedStringForKey(key));
    finishRequested = false;
}

// Leaves finished alone: the next Tick finds nothing left to reveal and sets it, and
// finishRequested keeps that Tick from telling the host.
void UITextBox::MSG_Finish(Properties &props) {
    revealed = glyphCount;
    revealPosition = float(glyphCount);
    finishRequested = true;
}

void UITextBox::SetText(const std::string &newText) {
    // Setting a text shows the box, whether or not the text is taken.
    visible = true;
    // A box keeps only what it can show: at most kMaxGlyphs bytes and, with a
    // font, the text up to where its layout ran out of room; its arrays hold
    // the glyphs laid out. Those are its part of what the game holds for the
    // scripts, refused past the ledger's cap (the box keeps its text then).
    const std::string shown(newText, 0, std::min(newText.size(), kMaxGlyphs));
    // Starts as the whole length because LayOut leaves it alone without a font; the text is then
    // kept in full with no glyphs.
    size_t end = shown.size();
    const unsigned int glyphs = LayOut(shown, end);
    // The arrays never shrink, so the larger of old and new is what they will really hold: 10
    // glyphs after 20 still count 80 vertices and 120 indices.
    const size_t keptVertices = std::max(vertices.size(), size_t(glyphs) * 4);
    const size_t keptIndices = std::max(indices.size(), size_t(glyphs) * 6);
    const size_t bytes = end + keptVertices * sizeof(VertexPosTex) + keptIndices * sizeof(uint16_t);
    // Swaps this text's old bytes for the new ones and leaves the rest of the share as it was: a
    // share of 500 with 200 for the text becomes 600 when the text needs 300.
    const size_t share = ledgerShare.Bytes() - textBytes + bytes;
    // Only growth can be refused; a text needing no more than the last goes straight to Force.
    if (bytes > textBytes && !ledgerShare.Take(share)) {
        ScriptLedger::Refuse("a text box's text");
        return;
    }
    ledgerShare.Force(share);
    textBytes = bytes;

    text.assign(shown, 0, end);
    // Gives back a long text's buffer once a short one replaces it: for 10 bytes, any capacity
    // above 84.
    if (text.capacity() > 2 * text.size() + 64) text.shrink_to_fit();
    Keep(glyphs);
    // An empty or unanimated text counts as finished at once, so Tick returns early and the host
    // is not told.
    if (animated && glyphCount > 0) {
        revealed = 0;
        finished = false;
        revealPosition = 0.0f;
    } else {
        revealed = glyphCount;
        finished = true;
        revealPosition = float(glyphCount);
    }
}

void UITextBox::CalculateVertices() {
    size_t end = text.size();
    Keep(LayOut(text, end));
}

// Relies on the scratch still holding the layout that produced glyphs, so no other LayOut may run
// in between.
void UITextBox::Keep(unsigned int glyphs) {
    glyphCount = glyphs;
    // Grown to the size counted, not past it.
    if (vertices.size() < size_t(glyphs) * 4) {
        vertices.reserve(size_t(glyphs) * 4);
        vertices.resize(size_t(glyphs) * 4);
    }
    std::copy(sLayout.begin(), sLayout.begin() + size_t(glyphs) * 4, vertices.begin());
    // Indices are 16-bit: four vertices per glyph reach 65535 at 16384 glyphs.
    if (indices.size() < size_t(glyphs) * 6) {
        indices.reserve(size_t(glyphs) * 6);
        indices.resize(size_t(glyphs) * 6, 0);
    }
    // Two triangles per quad, matching the corner order LayOut writes. Glyph 2 has base 8 and gets
    // 8, 9, 10, 10, 9, 11.
    for (size_t j = 0; j < glyphs; ++j) {
        const uint16_t base = uint16_t(4 * j);
        uint16_t *out = &indices[j * 6];
        out[0] = base;
        out[1] = uint16_t(base + 1);
        out[2] = uint16_t(base + 2);
        out[3] = uint16_t(base + 2);
        out[4] = uint16_t(base + 1);
        out[5] = uint16_t(base + 3);
    }
}

// Walks the bytes with a pen in unscaled box units, so the wrap and height tests compare directly
// with w and h; scale is applied only as vertices are written. Though const, it overwrites the
// shared scratch on each call.
unsigned int UITextBox::LayOut(const std::string &source, size_t &end) const {
    unsigned int laid = 0;
    if (!font || !font->IsLoaded()) return 0;
    const bool wrapping = alignment == kAlignLeft;
    const size_t length = std::min(source.size(), kMaxGlyphs);
    end = length;
    if (sLayout.size() < length * 4) sLayout.resize(length * 4);

    const float f = fontScale;
    const float s = scale;
    const float lineStep = float(font->LineHeight()) * f;
    float pen = 0.0f;
    float lineTop = 0.0f;
    float lineBottom = lineStep;

    for (size_t i = 0; i < length; ++i) {
        // Bytes from 128 up become negative codes, 0xE9 giving -23, and are looked up as such.
        const int c = int(static_cast<signed char>(source[i]));
        // After moving the line, a newline still goes through the glyph lookup below: it is
        // skipped if the font has no glyph for it and laid out like any other if it has.
        if (c == '\n') {
            if (wrapping) {
                lineTop = lineBottom;
                pen = 0.0f;
                lineBottom += lineStep;
            } else {
                Log(kLogPrint, "newline detected in right/center aligned uitextbox '%s', this is unsupported!\n",
                    name.c_str());
            }
        }
        const tagFontCharWidth *cw = font->Width(c);
        if (!cw) continue;

        if (wrapping && c == ' ' && i + 1 < length) {
            // Does the next word fit on this line?
            float m = pen;
            int current = c;
            bool fits = true;
            // Measures from the space itself up to the next space. j runs one ahead of current, so
            // each turn measures current while looking at the byte after it.
            for (size_t j = i + 1;; ++j) {
                const tagFontCharWidth *w2 = font->Width(current);
                if (w2) {
                    const float left = m + float(w2->leading) * f;
                    float right = left + (float(w2->leading) + float(w2->body) + float(w2->trailing)) * f;
                    m = left + (float(w2->body) + float(w2->trailing)) * f;
                    // A '.' or '!' coming next asks for 8 units more: with w = 100, a character
                    // ending at 95 counts as 103 and sends the word to the next line.
                    if (source[j] == '.' || source[j] == '!') right += 8.0f;
                    if (right > w) {
                        fits = false;
                        break;
                    }
                    if (source[j] == ' ') break;
                    current = int(static_cast<signed char>(source[j]));
                }
                if (j + 1 >= length) break;
            }
            // The space is dropped at the break, so the next word starts at the left edge.
            if (!fits) {
                lineTop = lineBottom;
                pen = 0.0f;
                lineBottom += lineStep;
                continue;
            }
        }

        const float *rect = font->Rect(c);
        float left = pen + float(cw->leading) * f;
        float right = left + AbsWidth(*cw) * f;
        // A line ending exactly at h still fits. With h = 40 and a step of 16 the bottoms are 16,
        // 32 and 48, so the text is cut at the first glyph of the third line.
        if (lineBottom > h) {
            // Nothing from here on shows.
            end = i;
            break;
        }
        // Catches what the word test cannot, such as a single word wider than the box, by breaking
        // inside it. The glyph's leading is dropped at the new line's start.
        if (wrapping && right > w) {
            lineTop = lineBottom;
            left = 0.0f;
            right = AbsWidth(*cw) * f;
            lineBottom += lineStep;
        }
        // Corner order is top left, bottom left, top right, bottom right; the indices in Keep and
        // Draw depend on it.
        VertexPosTex *v = &sLayout[size_t(laid) * 4];
        v[0] = VertexPosTex(left * s, lineTop * s, 0.0f, rect[0], rect[1]);
        v[1] = VertexPosTex(left * s, lineBottom * s, 0.0f, rect[0], rect[3]);
        v[2] = VertexPosTex(right * s, lineTop * s, 0.0f, rect[2], rect[1]);
        v[3] = VertexPosTex(right * s, lineBottom * s, 0.0f, rect[2], rect[3]);
        ++laid;
        // left already includes the leading, so the pen moves by the signed sum. Pen 10 with
        // widths 1, 6, 1 at font scale 1 gives left 11, right 19 and pen 18.
        pen = left + (float(cw->body) + float(cw->trailing)) * f;
    }

    if (laid > 0 && alignment != kAlignLeft) {
        // From the first quad's left edge to the last quad's right edge. A width of 80 in a box of
        // 200 shifts by 120 when right-aligned and by 60 when centred.
        const float width = sLayout[size_t(laid) * 4 - 1].x - sLayout[0].x;
        const float offset = alignment == kAlignRight ? w - width : 0.5f * w - 0.5f * width;
        for (size_t k = 0; k < size_t(laid) * 4; ++k) sLayout[k].x += offset;
    }
    return laid;
}

// The end is reported one tick after the last glyph appears. Ten glyphs at speed 3 show 3, 6, 9,
// then 10, and the fifth tick sets finished and calls the host. A speed of 0.5 adds a glyph every
// second tick.
void UITextBox::Tick() {
    // Of the element's tick only the pulse: no fade, jiggle or children.
    TickVoob();
    if (finished || !animated) return;
    if (revealed < glyphCount) {
        revealPosition += speed;
        // Compared as floats first: a step that overshoots the text (any
        // speed that does not divide it) stops at its last glyph.
        if (revealPosition >= float(glyphCount))
            revealed = glyphCount;
        else
            revealed = revealPosition > 0.0f ? (unsigned int)revealPosition : 0u;
        return;
    }
    finished = true;
    if (!finishRequested && host) host->OnTextRevealed();
}

void UITextBox::Draw() {
    if (!visible || !font || !font->IsLoaded() || glyphCount == 0) return;
    float colour[4] = {color[0], color[1], color[2], color[3]};
    float shadow[4] = {0.0f, 0.0f, 0.0f, color[3]};
    // The shadow a point down and right, under the text, in the same draw
    // while both fit 16-bit indices.
    const size_t glyphs = std::min<size_t>(revealed, glyphCount);
    // Shadow and text take eight vertices per glyph, so one draw holds up to 8192 glyphs; beyond
    // that each gets its own draw, shadow first.
    if (!dropShadow || glyphs * 8 > 65536) {
        if (dropShadow) DrawStringAt(x + 1.0f, y + 1.0f, shadow);
        DrawStringAt(x, y, colour);
        return;
    }
    if (glyphs == 0) return;
    sDrawVertices.resize(glyphs * 8);
    for (int pass = 0; pass < 2; ++pass) {
        const float offset = pass == 0 ? 1.0f : 0.0f;
        const float *rgba = pass == 0 ? shadow : colour;
        // The shadow fills the first half and the text the second. Triangles are drawn in index
        // order, so the text lands on top.
        ColouredVertex *out = &sDrawVertices[size_t(pass) * glyphs * 4];
        for (size_t k = 0; k < glyphs * 4; ++k) {
            const VertexPosTex &in = vertices[k];
            out[k] = ColouredVertex{in.x + offset, in.y + offset, in.z, in.uv.x, in.uv.y,
                                    {rgba[0], rgba[1], rgba[2], rgba[3]}};
        }
    }
    if (sDrawIndices.size() < glyphs * 12) {
        // Quads already present are right for any text, so filling resumes at the first missing
        // one.
        const size_t had = sDrawIndices.size() / 6;
        sDrawIndices.resize(glyphs * 12);
        for (size_t j = had; j < glyphs * 2; ++j) {
            const uint16_t base = uint16_t(4 * j);
            const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                      uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
            std::copy(quad, quad + 6, &sDrawIndices[j * 6]);
        }
    }

    glPushMatrix();
    glTranslatef(0.375f, 0.375f, 0.0f);
    glTranslatef(x, y, 0.0f);
    BeginGlyphState();
    glEnableClientState(GL_COLOR_ARRAY);
    // These are addresses in client memory, so no vertex or index buffer may be bound here, and
    // the arrays must not be resized before the draw call.
    glVertexPointer(3, GL_FLOAT, sizeof(ColouredVertex), &sDrawVertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(ColouredVertex), &sDrawVertices[0].u);
    glColorPointer(4, GL_FLOAT, sizeof(ColouredVertex), sDrawVertices[0].rgba);
    glDrawElements(GL_TRIANGLES, GLsizei(glyphs * 12), GL_UNSIGNED_SHORT, sDrawIndices.data());
    glDisableClientState(GL_COLOR_ARRAY);
    EndGlyphState();
    glPopMatrix();
}

// Uses font without a test, so callers must have checked it. Modulating multiplies the texture by
// the vertex or current colour, which lets one texture serve both text and shadow. Unit 1 is
// switched off so that nothing else mixes in, and unit 0 is left active.
void UITextBox::BeginGlyphState() const {
    // Quads of the tree drawn before this text lie under it.
    FlushQuads();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    if (gGfx)
        gGfx->BindTexture2D(0, font->Texture());
    else
        glBindTexture(GL_TEXTURE_2D, font->Texture());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);

    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Resets the colour to white because the tint, or whatever a colour array leaves behind, would
// otherwise carry into later draws. Blending stays on.
void UITextBox::EndGlyphState() const {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
}

// Needs a font and at least one kept glyph, since it takes the address of the first vertex. colour
// must point to four floats.
void UITextBox::DrawStringAt(float px, float py, float *colour) const {
    glPushMatrix();
    glTranslatef(0.375f, 0.375f, 0.0f);
    glTranslatef(px, py, 0.0f);
    BeginGlyphState();
    glVertexPointer(3, GL_FLOAT, sizeof(VertexPosTex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(VertexPosTex), &vertices[0].uv.x);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    glDrawElements(GL_TRIANGLES, GLsizei(revealed * 6), GL_UNSIGNED_SHORT, indices.data());
    EndGlyphState();
    glPopMatrix();
}
