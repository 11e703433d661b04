#!/usr/bin/env bash
# Checks the C and C++ lines changed since a base commit against .clang-format and
# prints, for each file that is off, the diff that would fix it. Only changed lines are
# checked (clang-format-diff over `git diff -U0 -M`), so older code is not reformatted
# and a moved file counts only for the lines changed in it.
#
#   scripts/check-format.sh [<base>]      base: the argument, else $FORMAT_BASE, else
#                                         origin/main, else HEAD~1; the check counts from
#                                         the merge base of HEAD and the base
#
# To fix the reported lines: git diff -U0 -M <base> | clang-format-diff -p1 -sort-includes -i
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
CLANG_FORMAT_DIFF=${CLANG_FORMAT_DIFF:-clang-format-diff}

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "format check: not a git checkout, nothing to compare"
  exit 0
fi

base=${1:-${FORMAT_BASE:-}}
if [ -z "$base" ]; then
  if git rev-parse -q --verify origin/main >/dev/null; then
    base=$(git merge-base HEAD origin/main || true)
  fi
  if [ -z "$base" ] && git rev-parse -q --verify 'HEAD~1^{commit}' >/dev/null; then
    base=HEAD~1
  fi
fi
if [ -z "$base" ]; then
  echo "format check: no base commit (single-commit clone), nothing to compare"
  exit 0
fi
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "format check: base '$base' is not a commit" >&2
  exit 2
fi
# A branch given as the base counts from where HEAD left it.
base=$(git merge-base HEAD "$base" 2>/dev/null || git rev-parse "$base^{commit}")
for tool in "$CLANG_FORMAT" "$CLANG_FORMAT_DIFF"; do
  if ! command -v "$tool" >/dev/null; then
    echo "format check: $tool not found (scripts/install-deps.sh installs clang-format)" >&2
    exit 2
  fi
done

# Our C and C++ sources: not the resources, not third-party code.
paths=('src/*' 'tests/*' 'bench/*' 'fuzz/*')
mapfile -t files < <(git diff --name-only -M --diff-filter=ACMR "$base" -- "${paths[@]}" |
  grep -E '\.(c|h|cc|cpp|cxx|hh|hpp)$' |
  grep -vE '^src/app/res/|(^|/)(third_party|3rdparty|external)/' || true)

changes=$(mktemp)
trap 'rm -f "$changes"' EXIT
git diff -U0 -M --no-color "$base" -- "${paths[@]}" >"$changes"

short=$(git rev-parse --short "$base")
bad=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  pattern="^$(printf '%s' "$f" | sed 's/[].[^$*+?(){}|\\]/\\&/g')\$"
  out=$("$CLANG_FORMAT_DIFF" -p1 -sort-includes -binary "$CLANG_FORMAT" -regex "$pattern" <"$changes")
  if [ -n "$out" ]; then
    echo "== $f: changed lines not formatted as .clang-format says:"
    echo "$out"
    bad=$((bad + 1))
  fi
done

if [ "$bad" -ne 0 ]; then
  echo "format check: $bad of ${#files[@]} changed file(s) off since $short; fix with:" >&2
  echo "  git diff -U0 -M $short | clang-format-diff -p1 -sort-includes -i" >&2
  exit 1
fi
echo "format check: ${#files[@]} changed file(s) since $short formatted"
