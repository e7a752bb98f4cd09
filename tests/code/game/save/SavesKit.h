#pragma once
#include <gtest/gtest.h>

#include <string>

#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "Target/desktop/UserDefaults.h"
#include "Util/Log.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/DebugCapture.h"
#include "kit/LogCapture.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace savetest {

using testkit::LogCapture;

// A documents folder of its own: the file module writes into it, the
// settings store lives in it, and checkpoint file 0 is selected.
class SavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedFile = gFile;
        resources.Write(".keep", "");
        UseDocuments(docs.Path());
        SetCheckpointFileId(0);
    }
    void TearDown() override {
        SetCheckpointFileId(0);
        UserDefaults::Standard().Open(std::string());
        gFile = mSavedFile;
    }

    // Points the file module and the settings store at another documents folder.
    void UseDocuments(const std::string &folder) {
        mDocuments = folder;
        env.Set("TOLVANE_DOCUMENTS", folder.c_str());
        gFile.reset();
        ASSERT_TRUE(SystemModuleFile::Create());
        gFile->SetBasePath(resources.Path() + "/");
        ASSERT_EQ(gFile->GetBaseWritePath(), folder + "/");
        UserDefaults::Standard().Open(SettingsPath());
    }

    std::string SettingsPath() const { return mDocuments + "/defaults.json"; }
    std::string CheckpointPath(const char *name = "checkpoint") const { return mDocuments + "/" + name; }

    testkit::TempDir docs;
    testkit::TempDir resources;
    testkit::ScopedEnv env;
    testkit::DebugCapture debug;

private:
    boost::shared_ptr<SystemModuleFile> mSavedFile;
    std::string mDocuments;
};

}  // namespace savetest
