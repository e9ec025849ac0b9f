#pragma once
// What a caller's decision rests on, beside other callers. A decision is one
// command at the main prompt, or one option of a menu: it begins at the
// answer that chose it (not when the menu opened) and runs across every
// question it asks, to its commit. Each record it reads is kept with its
// version; a write of a record that another node has since changed for real
// is refused whole (StaleRecordError, gamedata/decision_check.h). Values that
// only follow from time, which every node rewrites (a player's score, a
// port's or a planet's growth), are written as derived and refuse nobody.
//
// A refusal is a step back, not a way out: the caller is told, and is back
// at the question that chose the decision, with what changed shown again.
//   menu:   if (!Decide(g, [&] { Option(g); })) continue;  // the menu again
//   value:  if (std::optional<Then> then = Decide(g, [&] { return Option(g); })) ...

#include <optional>
#include <type_traits>

#include "gamedata/decision_check.h"

namespace kt {

struct Game;

// Begins the next decision (where a command or a menu's option begins).
void BeginDecision(Game& g);

// Tells the caller that his decision was refused and nothing was done.
void TellRefusal(Game& g);

// Runs `option` as a decision of its own, begun now. Refused at its commit,
// the caller is told and nothing (nullopt, or false for an option without a
// value) comes back.
template <typename Option>
auto Decide(Game& g, Option&& option) {
  using Result = std::invoke_result_t<Option>;
  BeginDecision(g);
  if constexpr (std::is_void_v<Result>) {
    try {
      option();
      return true;
    } catch (const StaleRecordError&) {
      TellRefusal(g);
      return false;
    }
  } else {
    try {
      return std::optional<Result>(option());
    } catch (const StaleRecordError&) {
      TellRefusal(g);
      return std::optional<Result>();
    }
  }
}

}  // namespace kt
