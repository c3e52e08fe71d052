#!/usr/bin/env bash
# The scripts' language and their two catalogues of texts: which language an environment chooses,
# that both catalogues name the same texts and every text the scripts use, and that the English one
# holds no Chinese.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
lib="$root/scripts/lib"

passed=0 failed=0
check() {
  local what="$1"; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what" >&2; fi
}

# The environment (variables to set, nothing else being set) and the language it chooses.
for case in \
  "|zh" "LANG=C|zh" "LANG=POSIX|zh" "LANG=zh_CN.UTF-8|zh" "LANG=en_US.UTF-8|en" "LANG=en_GB@euro|en" \
  "LANG=en|en" "LANG=eo.UTF-8|zh" "LC_ALL= LANG=en_US.UTF-8|en" "LC_ALL=C LANG=en_US.UTF-8|zh" \
  "LC_MESSAGES=en_US.UTF-8 LANG=zh_CN.UTF-8|en" "QUENLOR_LANG=zh LANG=en_US.UTF-8|zh" \
  "QUENLOR_LANG=en LANG=C|en" "QUENLOR_LANG=EN|en" "QUENLOR_LANG=fr LANG=en_US.UTF-8|en"; do
  IFS='|' read -r environment expected <<<"$case"
  # shellcheck disable=SC2086  # the environment's assignments, one a word
  chosen="$(env -i PATH="$PATH" $environment bash -c 'source "$1"; quenlor_language' _ "$lib/common.sh")"
  check "'$environment' chooses $expected (chose '$chosen')" [ "$chosen" = "$expected" ]
done

# The names a catalogue defines, one a line.
names_of() {
  env -i PATH="$PATH" bash -c 'source "$1"; compgen -v quenlor_text_; compgen -A function quenlor_text_' \
    _ "$lib/texts_$1.sh" | LC_ALL=C sort -u
}
zh="$(names_of zh)" en="$(names_of en)"
used="$(grep -oh 'quenlor_text_[a-z_]*' "$root/scripts/demo" "$root/scripts/run" "$lib/common.sh" | LC_ALL=C sort -u)"
only_in() { LC_ALL=C comm -23 <(echo "$1") <(echo "$2") | tr '\n' ' '; }
check "the catalogues hold texts" [ -n "$zh" ]
check "both catalogues name the same texts (missing in English: $(only_in "$zh" "$en"); missing in Chinese: $(only_in "$en" "$zh"))" \
  [ "$zh" = "$en" ]
check "every text the scripts use is in the catalogues (missing: $(only_in "$used" "$en"))" \
  [ -z "$(only_in "$used" "$en")" ]

# Han characters and CJK or full-width punctuation (U+3000 to U+9FFF, U+FF00 to U+FFFF), by their
# UTF-8 bytes, so that no locale is needed.
chinese="$(LC_ALL=C grep -naP '[\xE3-\xE9][\x80-\xBF]{2}|\xEF[\xBC-\xBF][\x80-\xBF]' "$lib/texts_en.sh")"
check "the English catalogue holds no Chinese (found: $chinese)" [ -z "$chinese" ]
check "the Chinese catalogue is found Chinese by the same test" \
  bash -c 'LC_ALL=C grep -qaP "[\xE3-\xE9][\x80-\xBF]{2}|\xEF[\xBC-\xBF][\x80-\xBF]" "$1"' _ "$lib/texts_zh.sh"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
