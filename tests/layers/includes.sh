#!/bin/bash
# Refuses includes that get past the header folders the build offers each library: a quoted
# include is looked up first beside the including file, so "../shell/X.h" or "ui/X.h" from
# src/search would reach another library's folder although the library does not link it.
# Refused: an include with a ".." in its path, and a quoted include found relative to the
# including file's folder anywhere but in that folder itself.
# Usage: includes.sh SRC FIXTURE. FIXTURE/src holds such includes, each marked by the comment
# "// refused" on its line: the check must refuse exactly those, then nothing in SRC.
set -u

# Prints file:line: include for each refused include under $1.
refused_includes() {
  local root="$1" hit file rest line text path dir quoted='^[^"<]*"([^"]*)"' any='^[^"<]*[<"]([^">]*)[">]'
  grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
    "$root" | while IFS= read -r hit; do
    file="${hit%%:*}" rest="${hit#*:}"
    line="${rest%%:*}" text="${rest#*:}"
    [[ "$text" =~ $any ]] || continue
    path="${BASH_REMATCH[1]}"
    dir="${file%/*}"
    if [[ "/$path/" == */../* ]]; then
      echo "${file#"$root"/}:$line: $path"
    elif [[ "$text" =~ $quoted ]]; then
      # Found beside the including file, in a folder below its own.
      local inner="$path"
      while [[ "$inner" == ./* ]]; do inner="${inner#./}"; done
      [[ "$inner" == */* && -e "$dir/$inner" ]] && echo "${file#"$root"/}:$line: $path"
    fi
  done | sort
}

status=0
fixture="$2/src"
expected=$(grep -rnE --include='*.h' --include='*.cpp' '// refused' "$fixture" |
  sed -E "s|^$fixture/||; s|^([^:]*:[0-9]+):[^\"<]*[\"<]([^\">]*)[\">].*|\1: \2|" | sort)
got=$(refused_includes "$fixture")
if [ -z "$expected" ] || [ "$got" != "$expected" ]; then
  echo "the check refuses other includes of the fixture than it should:"
  diff <(echo "$expected") <(echo "$got")
  status=1
else
  echo "the fixture's $(wc -l <<<"$got") wrong includes refused, its right ones kept"
fi
got=$(refused_includes "$1")
if [ -n "$got" ]; then
  echo "includes that leave their library's folder (name the header from its folder instead:"
  echo "\"shell/X.h\", and only for a library linked):"
  echo "$got"
  status=1
else
  echo "no include leaves its library's folder"
fi
exit $status
