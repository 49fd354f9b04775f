#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted with the repository's
# .clang-format (clang-format 14). Fix with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/../.."
format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$format" ] || { echo "check-format: clang-format 14 is not installed" >&2; exit 1; }
"$format" --version | grep -q "version 14\." || { echo "check-format: $("$format" --version) is not clang-format 14" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
bad=$("$format" --dry-run "${files[@]}" 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: warning' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "check-format: not formatted (run clang-format -i on them):" >&2
  echo "$bad" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
