#pragma once
// A fresh temporary directory that is the current directory for one test;
// the programs work on fixed file names in the current directory.

#include <filesystem>
#include <string>

namespace kt::testing {

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  const std::filesystem::path& path() const { return path_; }
  // Whole contents of a file in the directory ("" when missing).
  std::string Slurp(const std::string& name) const;
  void Write(const std::string& name, const std::string& contents) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace kt::testing
