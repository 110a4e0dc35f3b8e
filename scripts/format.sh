#!/usr/bin/env bash
# Lays out every C and C++ file of the repository with clang-format and the
# .clang-format at its top. With --check it changes nothing and fails, naming the
# files, when one of them is laid out otherwise (the native test format_test).
# Usage: format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
if [[ "${1:-}" == "--check" ]]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
