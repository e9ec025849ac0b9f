#pragma once
// A game folder owned by another user than the one who runs a program (the
// door's user, when root runs the night's run or the sysop's tool): for the
// tests that run as root.

#include <filesystem>

namespace kt::testing {

// Gives the folder and every file in it to the door's user (nobody), and
// ktdata.dat permissions of its own (0640) that must be kept.
void GiveGameToTheDoorsUser(const std::filesystem::path& folder);
// Every file and folder below `folder` still belongs to the door's user, and
// ktdata.dat keeps its permissions.
void ExpectGameStillTheDoorsUsers(const std::filesystem::path& folder);

}  // namespace kt::testing
