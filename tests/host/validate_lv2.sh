#!/usr/bin/env bash
# Validates the LV2 bundle's description files against the LV2 schemas. Errors that
# JUCE's generated files are known to carry are listed, with reasons, in the allow-list;
# anything else fails.
set -uo pipefail
bundle="$1"
allowed="$2"

shopt -s nullglob
files=("$bundle"/*.ttl)
if ((${#files[@]} == 0)); then
    echo "no .ttl files in $bundle"
    exit 1
fi

report=$(lv2_validate "${files[@]}" 2>&1)
echo "$report"
patterns=$(grep -v '^\s*#' "$allowed" | sed '/^\s*$/d' | cut -d'|' -f1 | sed 's/[[:space:]]*$//')
unexpected=$(echo "$report" | grep -iE '^(error|warning)|: error|: warning' |
             { if [[ -n "$patterns" ]]; then grep -v -F -f <(echo "$patterns"); else cat; fi; })
if [[ -n "$unexpected" ]]; then
    echo
    echo "Unexpected validator findings:"
    echo "$unexpected"
    exit 1
fi
echo "lv2_validate: no unexpected findings in ${#files[@]} files"
