#pragma once
// Callers of other BBSes, sent in by the door server (KTSERVER) as guests:
// each BBS has a tag, and a guest is known by his name there and his BBS's
// tag, so that Bob of one BBS and Bob of another are two players, and no
// caller of this BBS can pass for a guest.

#include <string>
#include <string_view>

namespace kt {

// The most letters and digits in a BBS's tag.
constexpr size_t kMaxBbsTagSize = 8;

// A BBS's tag: 1 to 8 ASCII letters or digits.
bool IsBbsTag(std::string_view text);

// A guest's first name as the alias file and the node locks know him: his
// BBS's tag in brackets before his first name, tidied as every caller's
// names are ("[Abc]Bob" for tag ABC and first name Bob).
std::string GuestRealFirstName(std::string_view tag, std::string_view first);

// A first name that reads as a guest's: "[" 1 to 8 letters or digits "]"
// in front. Refused for this BBS's own callers.
bool LooksLikeGuestName(std::string_view first);

// The alias a guest takes when he keeps his own name: the name and, in
// brackets, his BBS's name ("Bob (Rusty Nail)") when that fits in `room`
// characters, else the name alone.
std::string GuestDefaultAlias(const std::string& name, const std::string& bbs_name, size_t room);

// What others see of a guest in the list of callers: his alias and, in
// brackets, his BBS's name ("Bob (Rusty Nail)"), unless the alias already
// ends so (in any case).
std::string GuestShownName(const std::string& alias, const std::string& bbs_name);

}  // namespace kt
