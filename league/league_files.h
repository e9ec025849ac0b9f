#pragma once
// Every file KTLEAGUE reads, creates, moves or removes in the mailer's inbound
// and outbound and the league's folders in the game folder, through
// GameFolder: plain names only, opened relative to the folder, never through
// a link, new files created exclusively.

#include <optional>
#include <string>
#include <vector>

namespace kt {

// A name that is one plain entry of a folder (IsPlainFileName).
bool PlainName(const std::string& name);

// The bytes of a regular file (not a link) of at most `max_bytes`; nullopt
// otherwise or when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t max_bytes);

// The bytes of a file that is read in order to be rewritten with more in
// it: "" when there is none. One that is there but cannot be read whole, or
// is larger than `max_bytes`, throws std::system_error, so that it is never
// replaced by less than it held.
std::string ReadFileToRewrite(const std::string& path, size_t max_bytes);

// The plain names of the regular files in `folder`, sorted; empty when it
// cannot be read.
std::vector<std::string> RegularFiles(const std::string& folder);

// Makes `folder` (and its parents) when missing (GameFolder::Make): in the
// game folder ("league/done") a link or anything but a folder on the way is
// refused (NotAPlainFileError naming it), never followed, and what is made
// gets the game folder's owner. Throws std::system_error.
void MakeFolder(const std::string& folder);
// MakeFolder, for the league's own folders in the game folder.
void MakeOwnFolder(const std::string& folder);

// Creates `folder`/`name` exclusively with `bytes`, flushed to disk. False
// when the name is taken; throws std::system_error on any other failure
// (a partly written file is removed).
bool WriteNewFile(const std::string& folder, const std::string& name, const std::string& bytes);

// Creates `folder`/`name` exclusively with `bytes` in one step (written to a
// file of its own first and linked to the name), so that no one ever sees it
// without its contents. False when the name is taken.
bool PublishNewFile(const std::string& folder, const std::string& name, const std::string& bytes);

// Moves `from`/`name` into `to` under the same name, or under name.1, .2, ...
// when taken; the name it got. Throws std::system_error.
std::string MoveFile(const std::string& from, const std::string& name, const std::string& to);

// Appends `line` to `folder`/`name` (created when missing), flushed.
// Throws std::system_error.
void AppendToFile(const std::string& folder, const std::string& name, const std::string& line);

// Removes `folder`/`name`; false when it was not there.
bool RemoveFile(const std::string& folder, const std::string& name);

}  // namespace kt
