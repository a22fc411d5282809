#!/usr/bin/env bash
# scripts/play builds the play target, and that target is the two programs
# and their data files: no test, no benchmark, no fuzz target.
#   play_builds_only_the_game.sh <source folder> <build folder> <ninja>
set -euo pipefail
source=$1 build=$2 ninja=$3
grep -q -- '^scripts/build build .*--target play$' "$source/scripts/play" ||
  { echo "scripts/play does not build the play target alone"; exit 1; }
commands=$("$ninja" -C "$build" -t commands play)
for program in bin/server bin/client; do
  grep -q -- "-o $program " <<<"$commands" || { echo "play does not build $program"; exit 1; }
done
grep -q -- 'assetgen' <<<"$commands" || { echo "play does not make the data files"; exit 1; }
if grep -E -- '(^| )(-o|-c) [^ ]*(tests|bench|fuzz)/' <<<"$commands" | head -3 | grep .; then
  echo "play builds tests or benchmarks"
  exit 1
fi
echo "play builds $(wc -l <<<"$commands") steps"
