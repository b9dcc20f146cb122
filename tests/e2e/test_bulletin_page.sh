#!/usr/bin/env bash
# The bulletin as a web page, from the real program: valid HTML5 by tidy,
# self-contained (no script, nothing fetched), and, drawn by a real browser
# (headless Chromium), the same grid as the ANSI bulletin of the same
# report: the colours and the ink of every cell of its title, two detail
# lines, the rule and the count line (tests/e2e/bulletin_page_picture.py).
# The sysop's own HTML header and footer stand around the list. Skipped,
# saying why, where Chromium is missing; scripts/deps.sh test installs it.
source "$(dirname "$0")/lib.sh"
browser=$(command -v chromium || true)
if [[ -z $browser ]]; then
  echo "SKIP: chromium is not installed (scripts/deps.sh test installs it)"
  exit 77
fi
command -v tidy >/dev/null || e2e_fail "tidy is missing (scripts/deps.sh test installs it)"
picture_check=$QUOTAMAN_SOURCE_DIR/tests/e2e/bulletin_page_picture.py

board=$(e2e_sample_board)
run() {  # what arguments...
  local what=$1
  shift
  (cd "$board" && "$QUOTAMAN_BINARY" --mono --ratio 10 --low 10 --new 20 --report 1 --yes \
    --output screen "$@" </dev/null >/dev/null 2>"$E2E_TMP/stderr") ||
    e2e_fail "$what: status $? ($(cat "$E2E_TMP/stderr"))"
  e2e_assert_eq "$(cat "$E2E_TMP/stderr")" "" "$what: nothing on standard error"
}
run "the page by its name" --bulletin ratios.html
run "the ANSI bulletin" --bulletin RATIOS.ANS
printf '<h1>The Marsh BBS</h1>\n<p>Dial 555-0199 &amp; be nice.</p>\n' >"$board/head.html"
printf '<p><a href="#top">Back to the top</a></p>\n' >"$board/foot.html"
run "a page by its form, with a header and a footer" --bulletin ratios.page \
  --bulletin-format html --bulletin-header head.html --bulletin-footer foot.html
e2e_assert_users_unchanged

# ---- Valid HTML5, and nothing of it outside the file.
for page in ratios.html ratios.page; do
  messages=$(tidy -q -e "$board/$page" 2>&1) || e2e_fail "tidy on $page: $messages"
  e2e_assert_eq "$messages" "" "tidy has nothing to say of $page"
  e2e_assert_eq "$(grep -ciE '<script|<link|<img|src=|url\(|@import|https?:' "$board/$page" || true)" \
    0 "$page has no script and nothing from elsewhere"
done
e2e_assert_contains "$(cat "$board/ratios.page")" \
  "<h1>The Marsh BBS</h1>" "the sysop's header as it is"
e2e_assert_contains "$(tail -4 "$board/ratios.page")" '<a href="#top">Back to the top</a>' \
  "the sysop's footer as it is"

# ---- Drawn by the browser: the ANSI bulletin's grid. As root Chromium
# runs only without its sandbox; the profile is a new empty one, and
# nothing is fetched or updated.
sandbox=()
[[ $(id -u) -ne 0 ]] || sandbox=(--no-sandbox)
mkdir "$E2E_TMP/profile"
rows=$(grep -c $'\r$' "$board/RATIOS.ANS")
timeout 60 "$browser" --headless --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  "${sandbox[@]}" --user-data-dir="$E2E_TMP/profile" --hide-scrollbars \
  --screenshot="$E2E_TMP/page.png" --window-size=800,$((rows * 16 + 32)) \
  "file://$board/ratios.html" >"$E2E_TMP/browser.log" 2>&1 ||
  e2e_fail "chromium: $(tail -3 "$E2E_TMP/browser.log")"
[[ -s $E2E_TMP/page.png ]] || e2e_fail "chromium wrote no screenshot: $(tail -3 "$E2E_TMP/browser.log")"
python3 "$picture_check" "$board/RATIOS.ANS" "$E2E_TMP/page.png" ||
  e2e_fail "the page as Chromium draws it is not the ANSI bulletin's grid"
echo "PASS"
