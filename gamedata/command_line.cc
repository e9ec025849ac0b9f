/*
 * Handles the help-only command line and turns argument lists into the single text line of the
 * hand-over file and back. JoinedArguments quotes a word only when it must, escaping double quote
 * and backslash and writing CR and LF as \r and \n; SplitArguments reverses these escapes.
 */
#include "gamedata/command_line.h"

#include "gamedata/text.h"

namespace kt {

std::optional<int> HelpOnlyCommandLine(int argc, char** argv, const std::string& program, const char* usage,
                                       std::ostream& out, std::ostream& err) {
  if (argc <= 1) return std::nullopt;
  const std::string word = argv[1];
  if (argc == 2 && (word == "--help" || word == "-h")) {
    out << usage << std::flush;
    return 0;
  }
  // After --help or -h with more words, the second word is the one refused: "-h extra" reports an
  // unexpected argument extra.
  const std::string refused = word == "--help" || word == "-h" ? std::string(argv[2]) : word;
  err << program << ": " << (refused.starts_with("-") ? "unknown option " : "unexpected argument ")
      << WithoutControlBytes(refused) << "; nothing was done.\n"
      << usage << std::flush;
  return kBadCommandLine;
}

std::string JoinedArguments(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& word : args) {
    if (!line.empty()) line += ' ';
    // An empty word fails the first test and gets quoted, so it comes back as "" instead of
    // vanishing between blanks.
    if (!word.empty() && word.find_first_of(" \t\"\r\n") == std::string::npos) {
      line += word;
      continue;
    }
    line += '"';
    for (char c : word) {
      if (c == '\r' || c == '\n') {
        line += c == '\r' ? "\\r" : "\\n";  // the line stays one line
        continue;
      }
      if (c == '"' || c == '\\') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

std::vector<std::string> SplitArguments(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // Quoted and unquoted pieces join into one word until a blank or tab outside quotes: a"b c"d
    // gives the single word ab cd.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        const char next = i + 1 < line.size() ? line[i + 1] : 0;
        if (line[i] == '\\' && (next == 'r' || next == 'n')) {
          word += next == 'r' ? '\r' : '\n';
          ++i;
          continue;
        }
        if (line[i] == '\\' && (next == '"' || next == '\\')) ++i;
        word += line[i];
      }
      if (i < line.size()) ++i;  // the closing quote
    }
    args.push_back(std::move(word));
  }
  return args;
}

}  // namespace kt
