#!/usr/bin/env bash
# Loads vorn-cli's completion the way bash-completion finds it under an
# installed prefix, then completes a few command lines.
# Usage: check-completion.sh PREFIX
set -euo pipefail
prefix="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
touch "$work/a.VRN" "$work/b.vrn" "$work/c.txt" "$work/d.json" "$work/e.pdf"
cd "$work"
XDG_DATA_DIRS="$prefix/share" bash --norc --noprofile -c '
  set -u
  if [ -r /usr/share/bash-completion/bash_completion ]; then
    source /usr/share/bash-completion/bash_completion
    __load_completion vorn-cli || { echo "bash-completion does not find vorn-cli"; exit 1; }
  else
    echo "SKIPPED: no bash-completion; loading the file directly"
    source "$XDG_DATA_DIRS/bash-completion/completions/vorn-cli"
  fi
  complete -p vorn-cli | grep -q _vorn_cli || { echo "vorn-cli has no completion"; exit 1; }
  expect() {
    local want="$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()
    _vorn_cli
    local got; got="$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")"
    [ "$got" = "$want" ] || { echo "[$*]: got \"$got\", want \"$want\""; exit 1; }
  }
  expect "sample score " vorn-cli s
  expect "audit " vorn-cli a
  expect "folder " vorn-cli audit ""
  expect "--recursive " vorn-cli audit folder --r
  expect "undump " vorn-cli help un
  expect "--anonymise " vorn-cli score --an
  expect "a.VRN b.vrn folder " vorn-cli score ""
  expect "d.json folder " vorn-cli undump ""
  expect "a4 letter " vorn-cli report a.VRN --page-size ""
  expect "--landscape " vorn-cli report a.VRN --la
  expect "visits " vorn-cli v
  expect "a.VRN b.vrn folder " vorn-cli visits ""
  expect "--folder " vorn-cli visits a.VRN --f
  expect "folder " vorn-cli visits a.VRN --folder ""
  expect "e.pdf folder " vorn-cli visits a.VRN --pdf ""
  expect "d.json folder " vorn-cli fhir a.VRN -o ""
  expect "--anonymise " vorn-cli fhir --an
'
