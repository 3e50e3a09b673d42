#!/bin/bash
# The template matches the sources; every po/*.po passes msgfmt --check, translates every text of
# the template (a language with holes is not shipped) and is listed in the manual page and README.
set -uo pipefail
root=$1
fail=0
"$root/tools/po-update" --check || fail=1
for po in "$root"/po/*.po; do
  name=${po#"$root"/}
  if ! msgfmt --check -o /dev/null "$po"; then
    echo "$name: msgfmt --check fails"
    fail=1
    continue
  fi
  # What the template holds that this language does not translate, or no longer has.
  holes=$(msgcmp --use-untranslated "$po" "$root/po/quilbo.pot" 2>&1) || {
    echo "$name: does not match the template:"
    echo "$holes"
    fail=1
  }
  stats=$(msgfmt --statistics -o /dev/null "$po" 2>&1)
  if [[ "$stats" == *untranslated* || "$stats" == *fuzzy* ]]; then
    echo "$name: $stats"
    fail=1
  fi
  # A shipped language is named where a person looks for it: the manual page and the README.
  code=$(basename "$po" .po)
  grep -qx "\.B $code" "$root/data/quilbo.6" || { echo "$name: data/quilbo.6 does not list --lang $code"; fail=1; }
  grep -qF "(\`$code\`" "$root/README.md" || { echo "$name: the README does not list $code"; fail=1; }
  for field in Language Plural-Forms; do
    grep -q "^\"$field: [^\\]" "$po" || { echo "$name: no $field in its header"; fail=1; }
  done
done
exit $fail
