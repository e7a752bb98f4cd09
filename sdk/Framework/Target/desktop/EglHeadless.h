#pragma once

// An OpenGL ES 1.1 context without a screen: an EGL pbuffer on Mesa's
// surfaceless platform. A second context may share the first one's objects.
class EglHeadless {
public:
    EglHeadless();
    ~EglHeadless();
    EglHeadless(const EglHeadless &) = delete;
    EglHeadless &operator=(const EglHeadless &) = delete;

    // Creates the context and its width x height pbuffer; shareWith may be null.
    // Prints the reason and returns false on failure.
    bool Create(int width, int height, const EglHeadless *shareWith = nullptr);
    void Destroy();
    bool MakeCurrent();
    static void ReleaseCurrent();
    bool IsValid() const { return mContext != nullptr; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    void *mDisplay = nullptr;
    void *mConfig = nullptr;
    void *mSurface = nullptr;
    void *mContext = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};
