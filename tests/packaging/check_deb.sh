#!/usr/bin/env bash
# The Debian package builds, holds exactly what the install rules install, names the
# run-time libraries it loads, and its dependencies resolve on this system.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "no .deb written"; exit 1; }
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# The package's files are the install rules' files under /usr.
cmake --install "$build" --prefix "$work/usr" >/dev/null || { echo "cmake --install failed"; exit 1; }
expected=$(cd "$work" && find usr -type f -o -type l | sed 's|^|./|' | sort)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
if [ "$expected" != "$packaged" ]; then
  echo "package contents differ from the install rules (installed | packaged):"
  diff <(echo "$expected") <(echo "$packaged")
  status=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libavcodec59 libavformat59 libavfilter8 libavutil57 libswscale6 libswresample4 libsdl2-2.0-0 libdvdread8; do
  echo "$depends" | grep -q "\b$lib\b" || { echo "Depends lacks $lib: $depends"; status=1; }
done
if [ -f "$build/bin/vekrip-gui" ]; then
  echo "$depends" | grep -q "libqt6widgets6" || { echo "Depends lacks Qt 6 Widgets: $depends"; status=1; }
fi
[ "$(dpkg-deb -f "$deb" Suggests)" = "libdvdcss2" ] || { echo "Suggests should be libdvdcss2"; status=1; }
echo "$depends" | grep -q dvdcss && { echo "libdvdcss must only be suggested"; status=1; }

# Every dependency resolves from this system's package sources.
if ! out=$(apt-get install -s -q "$deb" 2>&1); then
  echo "$out"
  echo "apt-get cannot resolve the package's dependencies"
  status=1
fi
[ $status -eq 0 ] && echo "package: $(echo "$packaged" | wc -l) files; Depends: $depends"
exit $status
