#pragma once
// What an action tells the caller, held while it decides and writes its
// records. Any line may wait for a key (the more-prompt) or find the line
// gone, which ends the call; so an action first commits its records, then
// writes its newspaper lines, then tells the caller what happened. The steps
// are kept in order and played as the direct output operations would have
// been: colours, blank lines, tunes.

#include <functional>
#include <string>
#include <vector>

namespace kt {

struct Session;

class HeldReport {
 public:
  HeldReport() = default;
  HeldReport(const HeldReport&) = delete;
  HeldReport& operator=(const HeldReport&) = delete;

  // PrintLine: a counted line in the current colour.
  HeldReport& Line(std::string text);
  // SendLine: a line that is not counted for the more-prompt.
  HeldReport& Send(std::string text);
  // PrintBlank.
  HeldReport& Blank();
  // PrintText: the text without a line end.
  HeldReport& Text(std::string text);
  // PrintField: the text padded and cut to `width`.
  HeldReport& Field(int width, std::string text);
  // Alert: a blank line and a highlighted warning that empties the command stack.
  HeldReport& Alert(std::string text);
  HeldReport& Tune(int n);
  // Colour of what follows; Bright and Blink for the next line only.
  HeldReport& Fore(int colour);
  HeldReport& Bright();
  HeldReport& Blink();
  // Any other step, played in its turn.
  HeldReport& Then(std::function<void(Session&)> step);
  // A line for the newspaper, written before anything is told.
  HeldReport& News(std::string line);

  // Writes the newspaper lines, then plays the steps; the report is empty
  // afterwards.
  void Tell(Session& io);

 private:
  std::vector<std::function<void(Session&)>> steps_;
  std::vector<std::string> news_;
};

}  // namespace kt
