#include "Engine/UIElement.h"

#include <GLES/gl.h>

#include <algorithm>

#include "Engine/Application.h"
#include "Engine/Properties.h"
#include "Engine/VertexFormats.h"

UIElement::UIElement(Properties &props) : levelTag(0), manager(nullptr) {
    props.Get<std::string>("name", name);
    // ---- layout, colour and press keys ----
    props.Get<float>("scale", scale);
    std::string materialName;
    if (props.Get<std::string>("material", materialName) && gApplication)
        gApplication->GetResource(materialName, material);
    props.GetRequired<float>("x", x);
    props.GetRequired<float>("y", y);
    props.GetRequired<float>("w", w);
    props.GetRequired<float>("h", h);
    w *= scale;
    h *= scale;
    AdjustBounds(x, y);
    const char *colourKeys[4] = {"r", "g", "b", "a"};
    const char *pressedKeys[4] = {"rp", "gp", "bp", "ap"};
    for (int i = 0; i < 4; ++i) {
        props.Get<float>(colourKeys[i], color[i]);
        props.Get<float>(pressedKeys[i], pressedColor[i]);
    }
    props.Get<bool>("visible", visible);
    props.Get<std::string>("event", event);
    props.Get<std::string>("pressevent", pressEvent);
    props.Get<bool>("playsound", playSound);
    // ---- end ----
}

UIElement::~UIElement() { DeleteVtxIdxBuffers(); }

void UIElement::Initialize(Properties &props) {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    props.Get<float>("u0", u0);
    props.Get<float>("v0", v0);
    props.Get<float>("u1", u1);
    props.Get<float>("v1", v1);
    const VertexPosTex vertices[4] = {
        VertexPosTex(0.0f, 0.0f, 0.0f, u0, 1.0f - v0),
        VertexPosTex(0.0f, h, 0.0f, u0, 1.0f - v1),
        VertexPosTex(w, 0.0f, 0.0f, u1, 1.0f - v0),
        VertexPosTex(w, h, 0.0f, u1, 1.0f - v1),
    };
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    MakeVtxIdxBuffers(vertices, 4, indices, 6);
}

bool UIElement::AddChild(boost::shared_ptr<UIElement> child) {
    if (!child || std::find(children.begin(), children.end(), child) != children.end()) return false;
    child->AdjustBounds(boundsMin.x, boundsMin.y);
    children.push_back(child);
    return true;
}

bool UIElement::RemoveChild(boost::shared_ptr<UIElement> child) {
    std::vector<boost::shared_ptr<UIElement> >::iterator where = std::find(children.begin(), children.end(), child);
    if (where == children.end()) return false;
    children.erase(where);
    return true;
}

// ---- What the widget kinds and touches use of the element ----

void UIElement::AdjustBounds(float dx, float dy) {
    boundsMin += Vector2(dx, dy);
    boundsMax = boundsMin + Vector2(w, h);
    for (size_t i = 0; i < children.size(); ++i) children[i]->AdjustBounds(dx, dy);
}

void UIElement::SetVisible(bool v) {
    visible = v;
    if (!v) ResetPressedState();
}

void UIElement::SetAlpha(float a, bool recursive) {
    color[3] = a;
    if (!recursive) return;
    for (size_t i = 0; i < children.size(); ++i) children[i]->SetAlpha(a, true);
}

void UIElement::Dim(bool d) {
    dimmed = d;
    for (size_t i = 0; i < children.size(); ++i) children[i]->Dim(d);
    if (d) ResetPressedState();
}

void UIElement::SetMaterial(const std::string &materialName) {
    material.reset();
    if (gApplication) gApplication->GetResource(materialName, material);
}

void UIElement::ResetPressedState() {
    if (state == kStatePressed) state = kStateNormal;
    for (size_t i = 0; i < children.size(); ++i) children[i]->ResetPressedState();
}

void UIElement::DeleteVtxIdxBuffers() {
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
    vertexBuffer = 0;
    indexBuffer = 0;
}

void UIElement::MakeVtxIdxBuffers(const VertexPosTex *vertices, int vertexCount, const uint16_t *indices, int count) {
    DeleteVtxIdxBuffers();
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(VertexPosTex)) * vertexCount, vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t)) * count, indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    indexCount = count;
}
