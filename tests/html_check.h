#pragma once
// A structural check of the web pages, and readers of what they show: the
// pages are HTML5 written with every element closed and every attribute
// quoted, so a strict reader finds any slip (a tag left open, a raw '<' or
// '&' from a name, a link to another site).

#include <string>
#include <vector>

namespace kt::testing {

// Every fault found in `page` ("" when none): the document's shape (doctype,
// language, charset, viewport, title), tags opened and closed in order,
// known elements in allowed parents, quoted attributes, character references,
// unique ids, local targets of links (`pages` lists the files of the site),
// no script, no event handler and nothing loaded from another site, UTF-8
// text without control characters.
std::vector<std::string> HtmlProblems(const std::string& page, const std::vector<std::string>& pages);

// Text with the character references of the pages replaced by their characters.
std::string Unescaped(const std::string& text);

// The cells of the body rows of the table with `id`, as text (tags dropped, unescaped).
std::vector<std::vector<std::string>> TableRows(const std::string& page, const std::string& id);

// The text of every element `<tag ...>` of the page in order (tags inside dropped, unescaped).
std::vector<std::string> ElementTexts(const std::string& page, const std::string& tag);

// How often `needle` occurs in `page`.
int CountOf(const std::string& page, const std::string& needle);

}  // namespace kt::testing
