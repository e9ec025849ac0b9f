/*
 * Checks and builds the names of guests from other BBSes. Guests are recognised by a bracketed tag
 * of ASCII letters and digits in front of the first name. Their aliases get their BBS's name in
 * parentheses when there is room.
 */
#include "gamedata/guest_name.h"

#include "gamedata/text.h"

namespace kt {

namespace {

// Plain ASCII ranges, so the test does not depend on the locale; a blank, punctuation or any
// non-ASCII byte fails it.
bool IsTagCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

bool IsBbsTag(std::string_view text) {
  if (text.empty() || text.size() > kMaxBbsTagSize) return false;
  for (char c : text)
    if (!IsTagCharacter(c)) return false;
  return true;
}

std::string GuestRealFirstName(std::string_view tag, std::string_view first) {
  std::string name = "[" + std::string(tag) + "]" + std::string(first);
  ProperName(name);
  return name;
}

bool LooksLikeGuestName(std::string_view first) {
  if (first.empty() || first[0] != '[') return false;
  const size_t close = first.find(']');
  // For "[Abc]Bob", close is 4 and the tag looked at is "Abc"; "[]Bob" yields an empty tag and
  // fails. Nothing after the ']' is checked.
  return close != std::string_view::npos && IsBbsTag(first.substr(1, close - 1));
}

std::string GuestDefaultAlias(const std::string& name, const std::string& bbs_name, size_t room) {
  const std::string alias = name + " (" + bbs_name + ")";
  // Name "Bob" and BBS "Rusty Nail" give "Bob (Rusty Nail)", 16 characters: with room 15 the name
  // alone comes back.
  return bbs_name.empty() || alias.size() > room ? name : alias;
}

std::string GuestShownName(const std::string& alias, const std::string& bbs_name) {
  const std::string from = " (" + bbs_name + ")";
  // Compared upper-cased, so an alias already ending " (RUSTY NAIL)" is left as it is.
  if (bbs_name.empty() || UpperCased(alias).ends_with(UpperCased(from))) return alias;
  // A one-word alias is stored with a blank after its word.
  return alias.substr(0, alias.find_last_not_of(' ') + 1) + from;
}

}  // namespace kt
