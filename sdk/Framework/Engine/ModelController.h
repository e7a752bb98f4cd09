#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

class Model;
struct Vector3;

// The animation shown when none is chosen.
extern const std::string kStringIdle;

// One object's playback of named animations of a shared model: which
// animation, looping or not, speed, fractional position and pause. The
// model remembers only one animation and frame for all its users, so the
// controller applies its own to the model before every query and draw.
class ModelController {
public:
    ModelController();
    virtual ~ModelController();

    // Frames advanced per tick at speed 1 (0.5 at 30 ticks a second: 15 frames a second).
    virtual void SetAnimationRate(float rate);
    // Position limited to 0..frame count - 1 of the chosen animation.
    virtual void SetAnimationFrame(float frame);
    virtual unsigned int GetAnimationFrame() const;
    virtual bool HasAnimation(const std::string &name);
    // A looping animation starts at a random whole frame, so objects that
    // share a model do not move in step.
    virtual void PlayAnimation(const std::string &name, bool loop, float speed);
    virtual bool IsAnimationFinished() const;
    virtual bool IsAnimationLooping() const;
    virtual void PauseAnim();
    virtual void UnpauseAnim();
    // One advance; true on the tick a non-looping animation reaches its last frame.
    virtual bool Tick();
    virtual void Draw();
    // The box of the frame Draw would draw (Model::GetBounds); false without one.
    bool GetBounds(Vector3 &mins, Vector3 &maxs);
    virtual void SetModel(boost::shared_ptr<Model> model);
    // How many times any controller has been given a model: what is built
    // from which objects have models stays true while this stands still.
    static unsigned long ModelsGiven();
    virtual boost::shared_ptr<Model> GetModel();
    virtual bool IsValid() const;

    float GetAnimationPosition() const { return position; }
    const std::string &GetAnimationName() const { return animationName; }

private:
    // Whether the chosen animation, of count frames, has ended.
    bool FinishedAt(unsigned int count) const;
    // Puts this controller's animation and frame on the shared model.
    void ApplyToModel();

    boost::shared_ptr<Model> model;
    float animationRate;
    float speed;
    std::string animationName;
    float position;
    unsigned int frame;
    bool looping;
    bool paused;
};
