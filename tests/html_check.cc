/*
 * Checks generated HTML pages against a fixed set of rules and pulls text out of them for the
 * tests. HtmlProblems makes one pass from the html element to the end of the page. It keeps a
 * stack of open elements and checks each text run, tag and attribute, returning one string per
 * fault, or an empty vector when the page passes. TableRows, ElementTexts and CountOf find content
 * by plain string search, and pass it through StripTags and Unescaped so that tests compare plain
 * text.
 */
#include "tests/html_check.h"

#include <algorithm>
#include <map>
#include <set>

namespace kt::testing {

namespace {

// Void elements are never pushed onto the open-element stack, so they need no closing tag.
const std::set<std::string> kVoid = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                     "link", "meta", "source", "track", "wbr"};
const std::set<std::string> kHtmlElements = {
    "html", "head", "body", "title", "meta", "link", "header", "nav", "main", "footer", "section", "h1", "h2", "h3",
    "p", "a", "span", "div", "ul", "li", "dl", "dt", "dd", "table", "thead", "tbody", "tr", "th", "td", "svg", "input", "label"};
// Inside an svg this set replaces kHtmlElements.
const std::set<std::string> kSvgElements = {"svg", "a", "title", "defs", "marker", "path", "g", "line", "circle", "rect", "text"};
// Outside svg, only these may appear inside a <p>.
const std::set<std::string> kPhrasing = {"a", "span", "svg", "input", "label"};
// Elements that only a given parent may hold.
const std::map<std::string, std::set<std::string>> kParents = {
    {"head", {"html"}}, {"body", {"html"}}, {"li", {"ul"}}, {"dt", {"dl"}}, {"dd", {"dl"}}, {"thead", {"table"}},
    {"tbody", {"table"}}, {"tr", {"thead", "tbody"}}, {"th", {"tr"}}, {"td", {"tr"}}, {"meta", {"head"}},
    {"link", {"head"}}};
// Numeric references are accepted separately in ReferenceLength. Since nbsp is not in this list,
// "&nbsp;" in a page counts as a raw '&'.
const std::set<std::string> kNamedReferences = {"amp", "lt", "gt", "quot", "#39"};

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the number of continuation bytes: 0xxxxxxx gives 0,
    // 110xxxxx gives 1, 1110xxxx gives 2 and 11110xxx gives 3. Any other lead byte gives 9, which
    // marks the text as invalid.
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    // A sequence must end inside the string. For example, a lone 0xC3 at the end has i = 0 and
    // extra = 1, and 1 >= 1 fails the check. For ASCII, the added 1 keeps the test from ever
    // firing.
    if (extra == 9 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += extra + 1;
  }
  return true;
}

// A character reference at s[i] ('&'): its length, or 0 when it is none the pages use.
size_t ReferenceLength(const std::string& s, size_t i) {
  size_t semi = s.find(';', i);
  // From the '&' to the ';' may span at most 10 characters. "&amp;" gives semi - i = 4 and a
  // length of 5, and "&#215;" gives 6.
  if (semi == std::string::npos || semi - i > 10) return 0;
  std::string name = s.substr(i + 1, semi - i - 1);
  if (kNamedReferences.count(name)) return semi - i + 1;
  if (name.size() > 1 && name[0] == '#' && std::all_of(name.begin() + 1, name.end(), ::isdigit)) return semi - i + 1;
  return 0;
}

// Everything from '<' to the next '>' is dropped before the references are decoded, so the text
// comes out as it would read.
std::string StripTags(const std::string& html) {
  std::string out;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    else if (c == '>') in_tag = false;
    else if (!in_tag) out += c;
  }
  return Unescaped(out);
}

}  // namespace

// Only the references in the named map are decoded, with nbsp becoming a plain space. An unknown
// reference, or an '&' with no ';' after it, is copied as it stands.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      size_t semi = text.find(';', i);
      if (semi != std::string::npos) {
        std::string name = text.substr(i + 1, semi - i - 1);
        static const std::map<std::string, std::string> named = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"#39", "'"}, {"#215", "\xC3\x97"}, {"nbsp", " "}};
        auto it = named.find(name);
        if (it != named.end()) {
          out += it->second;
          // Setting i to the ';' lets the loop's ++i continue just past the reference.
          i = semi;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

// pages lists the file names that a relative href or src may point to. Any other target is
// reported as a missing file.
std::vector<std::string> HtmlProblems(const std::string& page, const std::vector<std::string>& pages) {
  std::vector<std::string> problems;
  auto fault = [&](const std::string& what) { problems.push_back(what); };
  // The page must begin with exactly these two lines.
  if (page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0) != 0) fault("no doctype and html element with a language");
  if (!ValidUtf8(page)) fault("text is not UTF-8");
  for (char c : page) {
    unsigned char u = static_cast<unsigned char>(c);
    // Newline and tab are the only control characters allowed, and only the first offending one is
    // reported.
    if ((u < 32 && c != '\n' && c != '\t') || u == 127) {
      fault("control character " + std::to_string(u));
      break;
    }
  }
  const size_t head_end = page.find("</head>");
  // find returns npos when the text is absent, and npos compares greater than any head_end, so a
  // missing element is reported just like one placed after </head>.
  if (head_end == std::string::npos || page.find("<meta charset=\"utf-8\">") > head_end) fault("no charset in the head");
  if (page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">") > head_end)
    fault("no viewport in the head");
  if (page.find("<title>") > head_end || page.find("<title></title>") != std::string::npos) fault("no title");

  std::vector<std::string> open;  // element stack
  std::set<std::string> ids, fragments;
  // The scan starts at <html, which skips the doctype line checked above.
  size_t i = page.find("<html");
  auto inside = [&](const std::string& name) { return std::find(open.begin(), open.end(), name) != open.end(); };
  while (i != std::string::npos && i < page.size()) {
    size_t lt = page.find('<', i);
    // The text between tags: every '&' a reference, no '>' left raw.
    std::string text = page.substr(i, (lt == std::string::npos ? page.size() : lt) - i);
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k] == '&' && ReferenceLength(text, k) == 0) fault("raw '&' in text: " + text.substr(k, 20));
      if (text[k] == '>') fault("raw '>' in text: " + text.substr(0, 40));
    }
    // Directly inside html, between head and body, only spaces and newlines may appear.
    if (!open.empty() && open.back() == "html" && text.find_first_not_of(" \n") != std::string::npos)
      fault("text outside head and body");
    if (lt == std::string::npos) break;
    size_t gt = page.find('>', lt);
    if (gt == std::string::npos) {
      fault("tag not closed");
      break;
    }
    std::string tag = page.substr(lt + 1, gt - lt - 1);
    if (tag.find('<') != std::string::npos) fault("raw '<' in text or tag: " + tag.substr(0, 40));
    i = gt + 1;
    if (tag.empty()) {
      fault("empty tag");
      continue;
    }
    // A closing tag must match the top of the stack. On a mismatch the fault is reported and the
    // stack is left as it was.
    if (tag[0] == '/') {
      std::string name = tag.substr(1);
      if (open.empty() || open.back() != name) {
        fault("</" + name + "> closes " + (open.empty() ? std::string("nothing") : "<" + open.back() + ">"));
        continue;
      }
      open.pop_back();
      continue;
    }
    // The element name ends at the first space or '/'. In "br/", for example, the name is "br" and
    // the '/' is later read as self-closing.
    size_t name_end = tag.find_first_of(" /");
    std::string name = tag.substr(0, name_end);
    const bool in_svg = inside("svg");
    if (!(in_svg ? kSvgElements : kHtmlElements).count(name)) fault("unknown element <" + name + ">");
    if (name == "script" || name == "iframe" || name == "img" || name == "object") fault("<" + name + "> present");
    auto parents = kParents.find(name);
    // kParents is checked against the direct parent only. A <li> inside a <div> inside a <ul> is
    // therefore a fault.
    if (parents != kParents.end() && (open.empty() || !parents->second.count(open.back())))
      fault("<" + name + "> inside <" + (open.empty() ? std::string("nothing") : open.back()) + ">");
    if (!in_svg && inside("p") && !kPhrasing.count(name)) fault("<" + name + "> inside <p>");
    if (name == "a" && inside("a")) fault("<a> inside <a>");
    if (name == "title" && !in_svg && (open.empty() || open.back() != "head")) fault("<title> outside the head");
    // Attributes: name="value", every value quoted, references valid.
    size_t k = name_end == std::string::npos ? tag.size() : name_end;
    bool self_closed = false;
    while (k < tag.size()) {
      while (k < tag.size() && tag[k] == ' ') ++k;
      if (k >= tag.size()) break;
      if (tag[k] == '/' && k + 1 == tag.size()) {
        self_closed = true;
        break;
      }
      size_t eq = tag.find('=', k);
      if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"') {
        fault("attribute without a quoted value in <" + tag.substr(0, 60) + ">");
        break;
      }
      std::string attr = tag.substr(k, eq - k);
      size_t close = tag.find('"', eq + 2);
      if (close == std::string::npos) {
        fault("attribute value not closed in <" + name + ">");
        break;
      }
      std::string value = tag.substr(eq + 2, close - eq - 2);
      for (size_t v = 0; v < value.size(); ++v)
        if (value[v] == '&' && ReferenceLength(value, v) == 0) fault("raw '&' in attribute " + attr);
      if (attr.rfind("on", 0) == 0) fault("event handler " + attr);
      if (attr == "id" && !ids.insert(value).second) fault("id used twice: " + value);
      // A telnet href is the one link allowed to leave the site. Any other value holding "//" or
      // ':' is reported. Fragments are kept until the page ends, because their id may come later
      // on the page.
      if (attr == "href" || attr == "src") {
        if (value.rfind("telnet://", 0) == 0 && attr == "href") {
          // how to call the BBS: the one way out of the site
        } else if (value.find("//") != std::string::npos || value.find(':') != std::string::npos)
          fault("link out of the site: " + value);
        else if (value[0] == '#') fragments.insert(value.substr(1));
        else if (std::find(pages.begin(), pages.end(), value) == pages.end()) fault("link to a missing file: " + value);
      }
      // Only url(#...) is allowed, since it refers to an id within the page.
      if (value.find("url(") != std::string::npos && value.find("url(#") == std::string::npos)
        fault("url() loads a file: " + value);
      k = close + 1;
    }
    if (self_closed && !in_svg) fault("self-closed <" + name + "> outside svg");
    // Void and self-closed elements never enter the stack, so they need no closing tag.
    if (!kVoid.count(name) && !self_closed) open.push_back(name);
  }
  // Only the innermost element left open is reported.
  if (!open.empty()) fault("<" + open.back() + "> never closed");
  // A page that ends with "</html>\n" has it start exactly 8 bytes before the end. Text after it,
  // or its absence, moves or loses that match.
  if (page.find("</html>\n") != page.size() - 8) fault("text after </html>");
  for (const std::string& f : fragments)
    if (!ids.count(f)) fault("link to a missing anchor #" + f);
  return problems;
}

// Reads the ranks table with the given id, starting at its <tbody>, so header rows are skipped.
// Each <td> up to the row's </tr> becomes one cell of stripped, decoded text. A missing table
// gives no rows.
std::vector<std::vector<std::string>> TableRows(const std::string& page, const std::string& id) {
  std::vector<std::vector<std::string>> rows;
  size_t start = page.find("<table class=\"ranks\" id=\"" + id + "\">");
  if (start == std::string::npos) return rows;
  size_t end = page.find("</table>", start);
  size_t body = page.find("<tbody>", start);
  for (size_t tr = page.find("<tr>", body); tr != std::string::npos && tr < end; tr = page.find("<tr>", tr + 1)) {
    size_t tr_end = page.find("</tr>", tr);
    std::vector<std::string> cells;
    for (size_t td = page.find("<td", tr); td != std::string::npos && td < tr_end; td = page.find("<td", td + 1)) {
      size_t open_end = page.find('>', td) + 1;
      size_t close = page.find("</td>", open_end);
      cells.push_back(StripTags(page.substr(open_end, close - open_end)));
    }
    rows.push_back(cells);
  }
  return rows;
}

std::vector<std::string> ElementTexts(const std::string& page, const std::string& tag) {
  std::vector<std::string> texts;
  const std::string open = "<" + tag, close = "</" + tag + ">";
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    char next = page[at + open.size()];
    // Requiring '>' or a space after the name keeps "<th" from matching "<thead>" or "<title" from
    // matching longer names.
    if (next != '>' && next != ' ') continue;
    size_t body = page.find('>', at) + 1;
    size_t end = page.find(close, body);
    texts.push_back(StripTags(page.substr(body, end - body)));
  }
  return texts;
}

int CountOf(const std::string& page, const std::string& needle) {
  int n = 0;
  // The search resumes after each match, so matches never overlap: "aa" is found once in "aaa".
  for (size_t at = page.find(needle); at != std::string::npos; at = page.find(needle, at + needle.size())) ++n;
  return n;
}

}  // namespace kt::testing
