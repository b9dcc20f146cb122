// The bulletin as a web page for the board's site, beside the dial-in: one
// self-contained HTML5 file (no script, no style sheet, font or picture of
// its own to fetch) showing the list as the ANSI bulletin shows it, in a
// monospace grid of 79 columns, each line in the PC's colours as the VGA
// draws them, each byte as the glyph the PC screen shows for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report_files/bulletin.h"

namespace quotaman {

// The VGA's RGB for each of the PC's 16 colours, "#0000AA" for blue.
std::string_view pcColourRgb(int colour);

// The page; `header` and `footer`, the sysop's own HTML, stand as they are
// before and after the list in the page's body.
std::string bulletinPage(const std::vector<BulletinLine>& lines, std::string_view header = {},
                         std::string_view footer = {});
// The page of the listing's bulletin lines, made line by line to a sink;
// whether it took everything.
bool writeBulletinPage(const ReportListing& listing, const std::tm& when, BulletinOrder order,
                       const BulletinShape& shape, std::string_view header, std::string_view footer,
                       const ByteSink& sink, const ListingMarks* marks = nullptr);

}  // namespace quotaman
