#!/usr/bin/env bash
# The ANSI-BBS screen rendered by ansilove, a renderer made for BBS files,
# cell for cell as the screen shows it (tests/e2e/ansi_bbs_render.py says
# what is checked). Debian's python3, ansilove from scripts/deps.sh.
set -euo pipefail
: "${QUOTAMAN_BINARY:?QUOTAMAN_BINARY must name the program under test}"
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 "$(dirname "$0")/ansi_bbs_render.py"
