/*
 * Makes a fresh directory under the system temp path the current directory for one test; the
 * destructor returns to the previous directory and removes the whole tree. Slurp, Write and Exists
 * resolve names inside that directory.
 */
#include "tests/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace kt::testing {

ScopedTempDir::ScopedTempDir() {
  // The programs a test starts draw fixed numbers (unless the test chose a seed).
  ::setenv("KT_TEST_SEED", "1", 0);
  std::string tmpl = (std::filesystem::temp_directory_path() / "kt-test-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // The error-code overloads keep the destructor from throwing.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ScopedTempDir::Slurp(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void ScopedTempDir::Write(const std::string& name, const std::string& contents) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << contents;
}

bool ScopedTempDir::Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

}  // namespace kt::testing
