# make_corpus DIR: a mixed corpus of a few MB from files found on this
# machine, the same on every run: text (C and C++ headers), programs from
# /usr/bin, and data files (locale tables, caches, time zones).
make_corpus() {
  local dir=$1 total f size
  mkdir -p "$dir"

  find /usr/include -type f -name '*.h' 2>/dev/null | LC_ALL=C sort | xargs cat 2>/dev/null |
    head -c 1500000 > "$dir/headers.txt" || true
  split -b 500000 -d "$dir/headers.txt" "$dir/text-" && rm "$dir/headers.txt"

  total=0
  for f in $(find /usr/bin -maxdepth 1 -type f -size +100k -size -1500k 2>/dev/null | LC_ALL=C sort); do
    [ "$total" -ge 2000000 ] && break
    size=$(stat -c %s "$f")
    cp "$f" "$dir/bin-$(basename "$f")"
    total=$((total + size))
  done

  total=0
  for f in /usr/lib/locale/C.utf8/LC_CTYPE /usr/lib/locale/C.utf8/LC_COLLATE /usr/share/mime/mime.cache \
           /var/cache/man/index.db /var/cache/debconf/templates.dat; do
    [ -f "$f" ] || continue
    [ "$total" -ge 1200000 ] && break
    head -c 600000 "$f" > "$dir/data-$(basename "$f")"
    total=$((total + $(stat -c %s "$dir/data-$(basename "$f")")))
  done
  find /usr/share/zoneinfo -type f 2>/dev/null | LC_ALL=C sort | xargs cat 2>/dev/null |
    head -c 400000 > "$dir/data-zoneinfo" || true
  find "$dir" -type f -empty -delete
}
