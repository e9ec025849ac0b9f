/*
 * Writes and reads league packets. EncodePacket lays out the header lines, then traders, teams,
 * news and radio lines; it filters every text, clamps every number to what the reader accepts, and
 * signs all the bytes it wrote. ParsePacket checks the size, the version line and the closing
 * signature line, then hands the signed body to ParsePacketBody. Only after that does it look up
 * the key of the BBS the body names as sender and verify the signature over the body.
 * ParsePacketBody refuses a packet at its first bad line and puts that line's number in `why`.
 */
#include "league/packet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "gamedata/text.h"

namespace kt {

namespace {

// The writer clamps numbers to these bounds and the reader refuses anything above them, so every
// packet this code writes reads back.
constexpr long long kMaxScore = 999'999'999'999'999;
constexpr int kMaxCount = 99'999;
constexpr int kMaxDay = 999'999;
constexpr long long kMaxSequence = 999'999'999'999'999'999;
constexpr std::string_view kSignatureKey = "sig ";
constexpr size_t kSignatureHexSize = 2 * kSignatureSize;
// "sig ", then the signature as two hex digits per byte, then CR LF.
constexpr size_t kSignatureLineSize = kSignatureKey.size() + kSignatureHexSize + 2;

// A number of only digits (at most 18) within 0..hi.
std::optional<long long> Whole(std::string_view s, long long hi) {
  // Exactly one spelling per value: "0" passes but "007", "+7", " 7" and "" fail. At most 18
  // digits keeps the value below 10^18, so from_chars cannot overflow a long long. Anything over
  // `hi` fails, for example "300" with hi 255.
  if (s.empty() || s.size() > 18 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  long long v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  if (v > hi) return std::nullopt;
  return v;
}

// A text as sent: no control byte, no tab, within `size`, not empty.
bool GoodText(std::string_view s, size_t size) {
  // PacketText drops control bytes and tabs and cuts to `size`. The text is good only when that
  // changes nothing and leaves something.
  return !s.empty() && s.size() <= size && PacketText(s, size) == s;
}

// Reads the fields of one line: `count` blank-separated numbers, then (when
// `rest`) the rest of the line as one text.
struct Fields {
  std::vector<std::string_view> Numbers;
  std::string_view Rest;
};
// Fields are split by single blanks, so two blanks in a row give an empty field, which Whole
// refuses. Without `rest`, the last number may end the line but anything after it fails: "5 1:2/3"
// gives two numbers, while "5 1:2/3 x" fails. With `rest`, a line holding only the numbers and no
// blank after them fails.
std::optional<Fields> SplitLine(std::string_view line, size_t count, bool rest) {
  Fields f;
  for (size_t i = 0; i < count; ++i) {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
      if (rest || i + 1 != count) return std::nullopt;
      f.Numbers.push_back(line);
      line = {};
      break;
    }
    f.Numbers.push_back(line.substr(0, blank));
    line.remove_prefix(blank + 1);
  }
  if (rest) f.Rest = line;
  else if (!line.empty()) return std::nullopt;
  return f;
}


}  // namespace

std::string EncodePacket(const Packet& p, const SigningKey& key) {
  // An empty text becomes "?". The reader's GoodText refuses empty texts, so this keeps every
  // written line readable.
  auto text = [](std::string_view t, size_t size) {
    std::string s = PacketText(t, size);
    return s.empty() ? std::string("?") : s;
  };
  std::string b;
  auto line = [&](const std::string& l) { b += l + "\r\n"; };
  line(kPacketMagic);
  // The league name gets one character less than an alias, the same limit ParsePacketBody checks.
  line("league " + text(p.League, kMaxAliasSize - 1));
  line("from " + std::to_string(p.From) + " " + p.Address.Text());
  line("to " + std::to_string(p.To));
  line("seq " + std::to_string(p.Sequence));
  line("day " + std::to_string(std::clamp(p.Day, 0, kMaxDay)));
  // Lists longer than the reader's maximum are cut to it. Extra entries are dropped, not refused.
  for (size_t i = 0; i < p.Traders.size() && i < kMaxPacketTraders; ++i) {
    const LeagueTrader& t = p.Traders[i];
    line("trader " + std::to_string(std::clamp<long long>(t.Score, 0, kMaxScore)) + " " +
         std::to_string(std::clamp(t.Ports, 0, kMaxCount)) + " " + std::to_string(std::clamp(t.Planets, 0, kMaxCount)) +
         " " + std::to_string(std::clamp(t.Team, 0, kMaxCount)) + " " + text(t.Alias, kMaxAliasSize));
  }
  for (size_t i = 0; i < p.Teams.size() && i < kMaxPacketTeams; ++i) {
    const LeagueTeam& t = p.Teams[i];
    line("team " + std::to_string(std::clamp(t.Number, 0, kMaxCount)) + " " +
         std::to_string(std::clamp<long long>(t.Score, 0, kMaxScore)) + " " + text(t.Name, kMaxTeamNameSize));
  }
  for (size_t i = 0; i < p.News.size() && i < kMaxPacketNews; ++i) line("news " + text(p.News[i], kMaxNewsSize));
  for (size_t i = 0; i < p.Radio.size() && i < kMaxPacketRadio; ++i) {
    const LeagueRadio& r = p.Radio[i];
    // Tabs separate the three fields. PacketText has already removed any tab from the texts
    // themselves, so the reader finds exactly two.
    line("radio " + text(r.To, kMaxAliasSize) + "\t" + text(r.From, kMaxAliasSize) + "\t" + text(r.Text, kMaxRadioTextSize));
  }
  // The signature covers every byte of `b`, including the last CR LF. ParsePacket later cuts off
  // exactly this closing line and verifies the signature over the same bytes.
  return b + std::string(kSignatureKey) + HexText(key.Sign(b)) + "\r\n";
}

std::optional<Packet> ParsePacket(std::string_view bytes, const AuthorKey& key_of, std::string& why) {
  if (bytes.size() > kMaxPacketBytes) {
    why = "larger than " + std::to_string(kMaxPacketBytes) + " bytes";
    return std::nullopt;
  }
  // Another version is named, so that a sysop sees which member still sends it.
  const std::string_view first = bytes.substr(0, bytes.find("\r\n"));
  // The version part is read only when the first line starts like a league packet but is not this
  // version. A non-numeric version falls through and fails later as "not a league packet".
  if (first.starts_with("KTLEAGUE ") && first != kPacketMagic) {
    const std::string_view version = first.substr(9, 12);
    if (!version.empty() && version.find_first_not_of("0123456789") == std::string_view::npos) {
      why = "a packet of version " + std::string(version) + "; this BBS reads version " +
            std::to_string(kPacketVersion) + " only";
      return std::nullopt;
    }
  }
  // The closing line must be exactly the signature line's size, end in CR LF, start with "sig ",
  // and follow a line break. The one exception is a packet that holds nothing but that line.
  if (bytes.size() < kSignatureLineSize || !bytes.ends_with("\r\n") ||
      bytes.substr(bytes.size() - kSignatureLineSize, kSignatureKey.size()) != kSignatureKey ||
      (bytes.size() > kSignatureLineSize && bytes[bytes.size() - kSignatureLineSize - 1] != '\n')) {
    why = "no signature line at its end";
    return std::nullopt;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - kSignatureLineSize);
  const std::string_view hex = bytes.substr(bytes.size() - kSignatureLineSize + kSignatureKey.size(), kSignatureHexSize);
  // Only lower-case hex digits are accepted, matching what EncodePacket writes through HexText.
  const std::optional<std::string> signature =
      hex.find_first_not_of("0123456789abcdef") == std::string_view::npos ? HexBytes(hex) : std::nullopt;
  if (!signature) {
    why = "no signature line at its end";
    return std::nullopt;
  }
  // The body is read before the key is looked up, because the sender's BBS number comes from its
  // "from" line.
  std::optional<Packet> p = ParsePacketBody(body, why);
  if (!p) return std::nullopt;
  const std::optional<LeaguePublicKey> key = key_of(p->From);
  if (!key) {
    why = "from BBS " + std::to_string(p->From) + ", which is not a member";
    return std::nullopt;
  }
  if (!SignatureHolds(*key, body, *signature)) {
    why = "the signature is not BBS " + std::to_string(p->From) +
          "'s (signed with another key, or changed on the way)";
    return std::nullopt;
  }
  return p;
}

std::optional<Packet> ParsePacketBody(std::string_view body, std::string& why) {
  Packet p;
  std::vector<std::string_view> lines;
  // A trailing fragment without CR LF fails the whole packet, so a cut-off file is never read as a
  // shorter packet.
  while (!body.empty()) {
    const size_t end = body.find("\r\n");
    if (end == std::string_view::npos) {
      why = "a line without CR LF";
      return std::nullopt;
    }
    lines.push_back(body.substr(0, end));
    body.remove_prefix(end + 2);
  }
  size_t at = 0;
  auto fail = [&](const std::string& what) {
    why = "line " + std::to_string(at + 1) + ": " + what;
    return std::nullopt;
  };
  // The header: each line once, in this order.
  auto header = [&](std::string_view key) -> std::optional<std::string_view> {
    if (at >= lines.size() || !lines[at].starts_with(key) || lines[at].size() <= key.size() ||
        lines[at][key.size()] != ' ')
      return std::nullopt;
    return lines[at].substr(key.size() + 1);
  };
  if (lines.empty() || lines[0] != kPacketMagic) return fail("not a league packet of version 2");
  ++at;
  auto league = header("league");
  if (!league || !GoodText(*league, kMaxAliasSize - 1)) return fail("expected the league's name");
  p.League = *league, ++at;
  auto from = header("from");
  std::optional<Fields> ff = from ? SplitLine(*from, 2, false) : std::nullopt;
  std::optional<long long> from_bbs = ff ? Whole(ff->Numbers[0], 255) : std::nullopt;
  std::optional<FtnAddress> address = ff ? ParseFtnAddress(std::string(ff->Numbers[1])) : std::nullopt;
  // The address must print back exactly as written, so only its canonical form passes. BBS 0 is
  // refused.
  if (!from_bbs || *from_bbs == 0 || !address || address->Text() != ff->Numbers[1])
    return fail("expected the sender's number and address");
  p.From = static_cast<int>(*from_bbs), p.Address = *address, ++at;
  auto to = header("to");
  std::optional<long long> to_bbs = to ? Whole(*to, 255) : std::nullopt;
  if (!to_bbs || *to_bbs == 0) return fail("expected the addressee's number");
  p.To = static_cast<int>(*to_bbs), ++at;
  auto seq = header("seq");
  std::optional<long long> sequence = seq ? Whole(*seq, kMaxSequence) : std::nullopt;
  // A sequence of 0 is refused, but game day 0 is accepted.
  if (!sequence || *sequence == 0) return fail("expected the sequence number");
  p.Sequence = *sequence, ++at;
  auto day = header("day");
  std::optional<long long> game_day = day ? Whole(*day, kMaxDay) : std::nullopt;
  if (!game_day) return fail("expected the game day");
  p.Day = static_cast<int>(*game_day), ++at;
  // Then the lists, each kind after the one before.
  for (; at < lines.size() && lines[at].starts_with("trader "); ++at) {
    // The check runs before the line is read, so the first line past the maximum fails.
    if (p.Traders.size() == kMaxPacketTraders) return fail("too many traders");
    // The alias is the rest of the line, so it may hold blanks.
    std::optional<Fields> f = SplitLine(lines[at].substr(7), 4, true);
    if (!f) return fail("a trader line needs score, ports, planets, team and alias");
    auto score = Whole(f->Numbers[0], kMaxScore);
    auto ports = Whole(f->Numbers[1], kMaxCount), planets = Whole(f->Numbers[2], kMaxCount);
    auto team = Whole(f->Numbers[3], kMaxCount);
    if (!score || !ports || !planets || !team || !GoodText(f->Rest, kMaxAliasSize))
      return fail("a trader line needs score, ports, planets, team and alias");
    p.Traders.push_back({std::string(f->Rest), *score, static_cast<int>(*ports), static_cast<int>(*planets),
                         static_cast<int>(*team)});
  }
  for (; at < lines.size() && lines[at].starts_with("team "); ++at) {
    if (p.Teams.size() == kMaxPacketTeams) return fail("too many teams");
    std::optional<Fields> f = SplitLine(lines[at].substr(5), 2, true);
    auto number = f ? Whole(f->Numbers[0], kMaxCount) : std::nullopt;
    auto score = f ? Whole(f->Numbers[1], kMaxScore) : std::nullopt;
    if (!number || !score || !GoodText(f->Rest, kMaxTeamNameSize)) return fail("a team line needs number, score and name");
    p.Teams.push_back({static_cast<int>(*number), *score, std::string(f->Rest)});
  }
  for (; at < lines.size() && lines[at].starts_with("news "); ++at) {
    if (p.News.size() == kMaxPacketNews) return fail("too many headlines");
    const std::string_view text = lines[at].substr(5);
    if (!GoodText(text, kMaxNewsSize)) return fail("a headline must be 1 to 79 characters");
    p.News.emplace_back(text);
  }
  for (; at < lines.size() && lines[at].starts_with("radio "); ++at) {
    if (p.Radio.size() == kMaxPacketRadio) return fail("too many radio lines");
    std::string_view rest = lines[at].substr(6);
    const size_t t1 = rest.find('\t');
    // If the first tab is missing, npos carries through to t2 and the line fails the same way.
    const size_t t2 = t1 == std::string_view::npos ? t1 : rest.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) return fail("a radio line needs addressee, sender and text");
    LeagueRadio r{std::string(rest.substr(0, t1)), std::string(rest.substr(t1 + 1, t2 - t1 - 1)),
                  std::string(rest.substr(t2 + 1))};
    if (!GoodText(r.To, kMaxAliasSize) || !GoodText(r.From, kMaxAliasSize) || !GoodText(r.Text, kMaxRadioTextSize))
      return fail("a radio line needs addressee, sender and text");
    p.Radio.push_back(std::move(r));
  }
  // Any line left over fails: an unknown kind, a kind out of order, or a header line repeated.
  if (at != lines.size()) return fail("not a line a packet may hold here");
  return p;
}

}  // namespace kt
