/*
 * Each builder method appends a closure holding its own copy of the text, so nothing reaches the
 * session until Tell. Newspaper lines are kept in a separate list and are written before any step
 * plays.
 */
#include "game/held_report.h"

#include <utility>

#include "door/output.h"
#include "door/session.h"
#include "door/sound.h"
#include "gamedata/text_file.h"

namespace kt {

HeldReport& HeldReport::Line(std::string text) {
  // The text is moved into the closure, so the argument's string is consumed.
  return Then([text = std::move(text)](Session& io) { PrintLine(io, text); });
}

HeldReport& HeldReport::Send(std::string text) {
  return Then([text = std::move(text)](Session& io) { SendLine(io, text); });
}

HeldReport& HeldReport::Blank() {
  return Then([](Session& io) { PrintBlank(io); });
}

HeldReport& HeldReport::Text(std::string text) {
  return Then([text = std::move(text)](Session& io) { PrintText(io, text); });
}

HeldReport& HeldReport::Field(int width, std::string text) {
  return Then([width, text = std::move(text)](Session& io) { PrintField(io, width, text); });
}

HeldReport& HeldReport::Alert(std::string text) {
  return Then([text = std::move(text)](Session& io) { kt::Alert(io, text); });
}

HeldReport& HeldReport::Tune(int n) {
  return Then([n](Session& io) { PlayTune(io, n); });
}

HeldReport& HeldReport::Fore(int colour) {
  return Then([colour](Session& io) { io.Fore = colour; });
}

HeldReport& HeldReport::Bright() {
  return Then([](Session& io) { io.Bright = 1; });
}

HeldReport& HeldReport::Blink() {
  return Then([](Session& io) { io.Blink = 1; });
}

HeldReport& HeldReport::Then(std::function<void(Session&)> step) {
  steps_.push_back(std::move(step));
  return *this;
}

HeldReport& HeldReport::News(std::string line) {
  news_.push_back(std::move(line));
  return *this;
}

// Both lists are swapped out before use. The report is then empty afterwards even if a step
// throws, as it does when the line drops mid-report, and a second Tell repeats nothing.
void HeldReport::Tell(Session& io) {
  std::vector<std::string> news;
  news.swap(news_);
  for (const std::string& line : news) AppendNews(line);
  std::vector<std::function<void(Session&)>> steps;
  steps.swap(steps_);
  for (auto& step : steps) step(io);
}

}  // namespace kt
