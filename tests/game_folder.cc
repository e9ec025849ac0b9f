/*
 * Sets up the current directory as a game folder by running KT-INIT and copying the display files
 * in, and writes local-logon drop files.
 */
#include "tests/game_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "gamedata/text_file.h"

namespace kt::testing {

void MakeGameFolder() {
  // KT-INIT is given a Y and then an empty line that takes a default; its output is discarded, and
  // any non-zero exit throws.
  std::string init = std::string("printf 'Y\\n\\n' | '") + KT_INIT_BINARY + "' >/dev/null";
  if (std::system(init.c_str()) != 0) throw std::runtime_error("KT-INIT failed");
  for (const char* f : {"KTOPEN.ANS", "KTOPEN.ASC", "ktinstr.doc", "XannorHQ.TXT"})
    std::filesystem::copy_file(std::filesystem::path(GAMEFILES_DIR) / f, f);
}

void WriteLocalDropFile(const std::string& first, const std::string& last, const std::string& path) {
  WriteLines(path,
             {"Test BBS", "Sam", "Sysop", "COM0", "0 BAUD,N,8,1", "0", first, last, "Here", "0", "100", "60"});
}

}  // namespace kt::testing
