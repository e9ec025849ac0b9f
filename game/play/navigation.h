#pragma once
// The ship's computer's navigation items: the path finder, the autopilot
// that types its course into the command stack, the list of sectors to
// avoid, and the nearest ports. Each returns to the computer prompt.

#include <optional>
#include <vector>

namespace kt {

struct Game;
class HeldReport;

// The one path finder of the game: the shortest course from start to
// destination (the sectors after the start, empty when they are the same),
// the avoid list kept out when `use_avoid`. With no course the report gets
// the refusal "*** You can't get there without going someplace you dont
// want to!" and the result is nullopt.
std::optional<std::vector<int>> ShortestPath(Game& g, int start, int destination, bool use_avoid,
                                             HeldReport& report);

void PathFinder(Game& g);
void Autopilot(Game& g);
void EditAvoidList(Game& g);
void NearestPorts(Game& g);

}  // namespace kt
