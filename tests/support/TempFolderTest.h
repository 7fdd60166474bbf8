#pragma once
// A fresh folder of its own for each test that writes files, removed after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = std::filesystem::temp_directory_path() /
           ("kv-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(mDir);
    std::filesystem::create_directories(mDir);
    mFolder = mDir.string() + "/";
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }

  // The whole content of a file of the folder (file) or anywhere (a path with a '/').
  std::string Read(const std::string& file) {
    std::ifstream in(Path(file), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Write(const std::string& file, const std::string& text) {
    std::ofstream out(Path(file), std::ios::binary);
    out << text;
  }

  std::filesystem::path mDir;
  std::string mFolder;

 private:
  std::string Path(const std::string& file) const {
    return file.find('/') == std::string::npos ? mFolder + file : file;
  }
};
