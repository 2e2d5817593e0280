#!/usr/bin/env bash
# The manual pages render without warnings, and vekrip.1 and 'vekrip help' name the same
# commands and the same long options.
set -u
src=$1
vekrip=$2
status=0
for page in vekrip.1 vekrip-gui.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$src/data/man/$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then echo "$page: $warnings"; status=1; fi
done
help=$("$vekrip" help) || { echo "vekrip help failed"; exit 1; }
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l -Tutf8 "$src/data/man/vekrip.1" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
# Commands: the first word of each line of the help's "commands:" block; in the page, the
# tag lines of its COMMANDS section.
help_commands=$(printf '%s\n' "$help" | sed -n '/^commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p' | sort -u)
page_commands=$(printf '%s\n' "$page" | sed -n '/^COMMANDS/,/^OPTIONS/p' | sed -n 's/^       \([a-z][a-z-]*\).*/\1/p' | sort -u)
if [ "$help_commands" != "$page_commands" ]; then
  echo "commands differ (help | page):"
  diff <(echo "$help_commands") <(echo "$page_commands")
  status=1
fi
[ -n "$help_commands" ] || { echo "no command found in the help"; status=1; }
help_options=$(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z-]*' | sort -u)
page_options=$(printf '%s\n' "$page" | grep -o -- '--[a-z][a-z-]*' | sort -u)
if [ "$help_options" != "$page_options" ]; then
  echo "long options differ (help | page):"
  diff <(echo "$help_options") <(echo "$page_options")
  status=1
fi
[ $status -eq 0 ] && echo "manual pages agree with the help: $(echo $help_commands | wc -w) commands, $(echo $help_options | wc -w) options"
exit $status
