// A fresh temporary directory made the current one for a test, since the
// station's files are opened by bare names; removed again afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace wx::test {

class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("wx42-test-" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  // The example station directory of the source tree.
  static std::filesystem::path stationDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "station";
  }
  static void copyStation() {
    for (const auto& entry : std::filesystem::directory_iterator(stationDir())) {
      std::filesystem::copy_file(entry.path(), entry.path().filename());
    }
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace wx::test
