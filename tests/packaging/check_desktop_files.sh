#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass the desktop's own validators, and the
# two agree on the entry's name and the program.
set -u
src=$1
status=0
desktop=$src/data/desktop/vek-dvd-ripper.desktop
metainfo=$src/data/desktop/io.github.vekrip.dvdripper.metainfo.xml
for tool in desktop-file-validate appstreamcli; do
  command -v $tool >/dev/null || { echo "$tool is missing (./build.sh test installs it)"; exit 1; }
done
out=$(desktop-file-validate "$desktop" 2>&1)
if [ -n "$out" ]; then echo "desktop-file-validate: $out"; status=1; fi
appstreamcli validate --no-net --pedantic "$metainfo" || status=1
grep -qx 'Name=Vek dvd ripper' "$desktop" || { echo "desktop entry: wrong Name"; status=1; }
grep -qx 'Categories=AudioVideo;Video;AudioVideoEditing;' "$desktop" || { echo "desktop entry: wrong Categories"; status=1; }
grep -q '^Exec=vekrip-gui %F$' "$desktop" || { echo "desktop entry: Exec must pass the files"; status=1; }
for mime in application/x-iso9660-image application/x-cd-image video/mpeg video/mp4 video/x-matroska; do
  grep -q "^MimeType=.*$mime;" "$desktop" || { echo "desktop entry: $mime missing"; status=1; }
done
grep -q '<launchable type="desktop-id">vek-dvd-ripper.desktop</launchable>' "$metainfo" ||
  { echo "metainfo does not launch the desktop entry"; status=1; }
[ $status -eq 0 ] && echo "desktop entry and metainfo valid"
exit $status
