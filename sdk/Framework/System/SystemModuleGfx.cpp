/*
 * Holds the global graphics module and loads PVR files into GL textures, using the file module for
 * the bytes and the PVR loader for the upload.
 */
#include "System/SystemModuleGfx.h"

#include "System/SystemModuleFile.h"
#include "System/SystemModuleGfxDesktop.h"
#include "Target/desktop/PvrTexture.h"

boost::shared_ptr<SystemModuleGfx> gGfx;

bool SystemModuleGfx::Create() {
    // The new module is constructed before reset lets go of the earlier one.
    gGfx.reset(new SystemModuleGfxDesktop());
    return gGfx.get() != nullptr;
}

bool LoadTexture(const std::string &fileName, unsigned int *glName, int *width, int *height, int *mipMapCount,
                 size_t *uploadedBytes, bool *found) {
    LoadedFile file(fileName);
    // A file that is there and cannot be read (damaged, too large) has said
    // why as its read failed.
    if (found) *found = file.Found() || (gFile && gFile->FileSize(fileName) >= 0);
    if (!file.Found()) return false;
    PvrHeader header{};
    unsigned int name = 0;
    size_t uploaded = 0;
    // The outputs below are written only after this succeeds. The file buffer is freed on every
    // return path by its own destructor.
    if (!PvrLoadTextureFromPointer(file.Data(), file.Size(), &name, &header, fileName.c_str(), &uploaded)) return false;
    if (glName) *glName = name;
    if (width) *width = int(header.width);
    if (height) *height = int(header.height);
    if (mipMapCount) *mipMapCount = int(header.mipMapCount);
    if (uploadedBytes) *uploadedBytes = uploaded;
    return true;
}
