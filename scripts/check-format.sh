#!/usr/bin/env bash
# Fails when a C++ source under src, tests, tools or bench differs from .clang-format
# (clang-format -i FILE fixes it; `make format` fixes them all).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
clang-format --dry-run --Werror "${files[@]}"
