#!/usr/bin/env bash
# Every word of the word lists is one hunspell knows: words-ru.txt by the Russian dictionary,
# words-en.txt by the American English one. Usage: words_hunspell.sh DATA_FOLDER
set -euo pipefail

data=$1
status=0
for pair in "words-ru.txt ru_RU" "words-en.txt en_US"; do
  read -r file dictionary <<<"$pair"
  unknown=$(grep -v -e '^#' -e '^[[:space:]]*$' "$data/$file" | hunspell -d "$dictionary" -l)
  if [ -n "$unknown" ]; then
    echo "$file: words $dictionary does not know:" $unknown
    status=1
  fi
done
exit $status
