#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build git pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev nlohmann-json3-dev
          antlr4 libantlr4-runtime-dev uuid-dev libicu-dev libgit2-dev
          libjemalloc-dev ccache lld
          wabt)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from another source that bundles npm; only the commands matter.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# Grammar sources are pinned in grammars/package-lock.json.
if [ -f grammars/package-lock.json ]; then
  stamp=grammars/node_modules/.zarnu-lock
  if [ ! -f "$stamp" ] || ! cmp -s grammars/package-lock.json "$stamp"; then
    (cd grammars && npm ci --no-audit --no-fund)
    cp grammars/package-lock.json "$stamp"
  fi
fi
