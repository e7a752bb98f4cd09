#include "Engine/ModelController.h"

#include <atomic>
#include <cmath>

#include "Engine/Model.h"
#include "Math/Util.h"

const std::string kStringIdle("idle");

namespace {
std::atomic<unsigned long> modelsGiven(0);

// Truncation toward zero; negative (or not a number) gives 0, and values
// past the 32-bit range stop at its top.
unsigned int WholeFrame(float position) {
    if (!(position > 0.0f)) return 0;
    if (position >= 4294967040.0f) return 4294967040u;
    return unsigned(position);
}
}  // namespace

ModelController::ModelController()
    : animationRate(0.5f), speed(1.0f), position(0.0f), frame(0), looping(false), paused(false) {}

ModelController::~ModelController() {}

void ModelController::SetAnimationRate(float rate) { animationRate = rate; }

void ModelController::SetModel(boost::shared_ptr<Model> newModel) {
    model = newModel;
    ++modelsGiven;
}

unsigned long ModelController::ModelsGiven() { return modelsGiven.load(); }

boost::shared_ptr<Model> ModelController::GetModel() { return model; }

bool ModelController::IsValid() const { return model && model->IsValid(); }

bool ModelController::HasAnimation(const std::string &name) { return model && model->HasAnimation(name); }

void ModelController::PauseAnim() { paused = true; }

void ModelController::UnpauseAnim() { paused = false; }

bool ModelController::IsAnimationLooping() const { return looping; }

unsigned int ModelController::GetAnimationFrame() const { return frame; }

void ModelController::PlayAnimation(const std::string &name, bool loop, float newSpeed) {
    animationName = name;
    looping = loop;
    speed = newSpeed;
    if (!model) return;
    if (!model->SetAnimation(name)) return;
    float start = 0.0f;
    if (loop) start = float(RandomArrayIndex(int(model->GetFrameCount())));
    SetAnimationFrame(start);
}

void ModelController::SetAnimationFrame(float x) {
    bool bounded = true;
    float bound = 0.0f;
    if (!animationName.empty() && model) {
        model->SetAnimation(animationName);
        unsigned int count = model->GetFrameCount();
        if (count == 0)
            bounded = false;
        else
            bound = float(count - 1);
    }
    if (bounded && x > bound) x = bound;
    if (x < 0.0f) x = 0.0f;
    position = x;
    frame = WholeFrame(position);
}

bool ModelController::IsAnimationFinished() const {
    if (!model) return true;
    if (!animationName.empty()) model->SetAnimation(animationName);
    return FinishedAt(model->GetFrameCount());
}

bool ModelController::FinishedAt(unsigned int count) const {
    if (count == 0) return true;
    if (looping) return false;
    return frame >= count - 1;
}

bool ModelController::Tick() {
    if (!model || animationName.empty()) return false;
    // Choosing the same animation again changes nothing on the model, so
    // its frame count stands for the whole tick.
    model->SetAnimation(animationName);
    const unsigned int n = model->GetFrameCount();
    if (FinishedAt(n)) return false;
    float last = n > 0 ? float(n - 1) : 0.0f;
    if (!paused) {
        float step = animationRate * speed;
        if (looping) {
            position += step;
            // Wraps back by whole frame counts; a non-finite position would
            // never come back in range, so it restarts.
            if (!(position - position == 0.0f)) position = 0.0f;
            // A step of many frame counts (a huge speed) would take as many
            // turns, or never end once a frame count is below the float's
            // precision: take the remainder instead.
            if (position - last > 4.0f * float(n)) position = std::fmod(position, float(n));
            while (position > last) position -= float(n);
        } else {
            float next = position + step;
            position = next < last ? next : last;
        }
    }
    frame = WholeFrame(position);
    return FinishedAt(n);
}

void ModelController::ApplyToModel() {
    if (!animationName.empty()) {
        model->SetAnimation(animationName);
        model->SetAnimationFrame(float(frame));
    } else {
        model->SetAnimation(kStringIdle);
        model->SetAnimationFrame(0.0f);
    }
}

void ModelController::Draw() {
    if (!model) return;
    ApplyToModel();
    model->Draw();
}

bool ModelController::GetBounds(Vector3 &mins, Vector3 &maxs) {
    if (!model) return false;
    ApplyToModel();
    return model->GetBounds(mins, maxs);
}
