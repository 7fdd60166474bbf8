// Every file the meter opens for reading because a user or a setting named it (colour schemes,
// preset files, the default preset) is read only when it is a regular file: a FIFO, a folder,
// a device or a link to a FIFO in its place is refused at once, never waited on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <utility>

#include "tests/plugin/MeterTestUtil.h"

namespace {

namespace fs = std::filesystem;

class SpecialFileReaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override {
    dir = metertest::UseTempSettingsRoot() + "/special-" + std::to_string(getpid()) + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fifo = dir + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir + "link");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs read with a time limit; a read still waiting then is released by a writer opening
  // the FIFO, and the case fails.
  template <class Read>
  void ExpectPromptRefusal(const std::string& what, Read read) {
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << what << " blocked";
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
    EXPECT_FALSE(result.get()) << what;
  }

  std::string dir, fifo;
};

TEST_F(SpecialFileReaders, EveryReaderRefusesAFifoAFolderADeviceAndALink) {
  auto k = metertest::MakeMeter(2, 48000.0);
  const std::pair<const char*, std::string> places[] = {
      {"FIFO", "fifo"}, {"folder", "folder"}, {"device", "/dev/zero"}, {"link to a FIFO", "link"}};
  fs::create_directories(dir + "folder");
  for (const auto& [kind, name] : places) {
    // The folder and the file name as the readers take them apart.
    const bool absolute = name[0] == '/';
    const std::string folder = absolute ? "/dev/" : dir;
    const std::string file = absolute ? name.substr(5) : name;
    const std::string path = folder + file;
    SCOPED_TRACE(kind);
    ExpectPromptRefusal("colour scheme", [&] { return k->LoadLmColorScheme(path.c_str()) > 0; });
    ExpectPromptRefusal("preset file", [&] {
      std::string presetName;
      return k->LoadPresetFile("Brindlecor", "Korvanelle", "2.0.13", folder, file, "", &presetName,
                               false, false, nullptr);
    });
    ExpectPromptRefusal("preset import", [&] {
      IPreset record;
      return k->LoadPresetFileToPreset("Brindlecor", "Korvanelle", "2.0.13", &record, folder, file,
                                       "", false);
    });
    ExpectPromptRefusal("preset menu load", [&] {
      std::string failure;
      const bool ok = k->LoadPresetFileIntoWorkingPreset(folder, file, "", &failure);
      EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;
      EXPECT_FALSE(failure.empty());
      return ok;
    });
  }
}

TEST_F(SpecialFileReaders, ADefaultPresetThatIsNoRegularFileIsPassedOver) {
  auto k = metertest::MakeMeter(2, 48000.0);
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    const std::string folder = dir + kind + "-default/";
    fs::create_directories(folder);
    const std::string target = folder + "default.kvp";
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    else
      fs::create_directories(target);
    k->mDefaultPresetFolder = folder;
    const std::string fifoBefore = fifo;
    fifo = target;  // a blocked read is released through this FIFO
    ExpectPromptRefusal("default preset", [&] { return k->LoadDefaultPreset(true); });
    fifo = fifoBefore;
  }
}

}  // namespace
