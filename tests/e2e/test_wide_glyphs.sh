#!/usr/bin/env bash
# The screen in a terminal that draws the ambiguous glyphs two cells wide,
# and in one that draws them one cell wide: the real program on a
# pseudo-terminal read by pyte (tests/e2e/wide_glyphs.py says what is
# checked). Debian's python3, where scripts/deps.sh installs python3-pyte.
set -euo pipefail
: "${QUOTAMAN_BINARY:?QUOTAMAN_BINARY must name the program under test}"
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 "$(dirname "$0")/wide_glyphs.py"
