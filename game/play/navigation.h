#pragma once
// The ship's computer's navigation items: the path finder, the autopilot
// that types its course into the command stack, the list of sectors to
// avoid, and the nearest ports. Each returns to the computer prompt.

namespace kt {

struct Game;

void PathFinder(Game& g);
void Autopilot(Game& g);
void EditAvoidList(Game& g);
void NearestPorts(Game& g);

}  // namespace kt
