#!/usr/bin/env bash
# The screen each terminal name gets: TERM in any case, ANSI.SYS's terminfo
# names, and a dumb terminal's plain text (tests/e2e/terminal_names.py says
# what is checked), on a pseudo-terminal read by pyte.
set -euo pipefail
: "${QUOTAMAN_BINARY:?QUOTAMAN_BINARY must name the program under test}"
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 "$(dirname "$0")/terminal_names.py"
