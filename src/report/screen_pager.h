// Screen pages: the report header at the top of every page and, from the
// second page on, a wait for ENTER before the screen is cleared. A page
// holds the seven header lines and up to 15 detail lines (rows 1 to 22), so
// the prompt for the next page fits into rows 23 and 24 without scrolling.
#pragma once

#include <string_view>

#include "report/report_output.h"

namespace quotaman {

namespace ScreenPager {

// The prompt of the wait for the next page, in the same-line form: one
// blank after the line that names the page.
inline constexpr std::string_view pagePrompt = " ";

// Starts the next screen page: counts it in screenPage, asks for ENTER
// unless it is the first, clears the screen, shows the header (coloured in
// colour mode, in the colours in effect otherwise) and sets screenLine to 1.
void pageHeader(const ReportOutput& output);

}  // namespace ScreenPager

}  // namespace quotaman
