#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora from small valid inputs made now (nothing binary is
# kept in the tree):
#   scripts/make_fuzz_seeds.sh OUTFOLDER [BUILDDIR]
# OUTFOLDER/<Target>/ gets the seeds of each target (IniFile, OptionText, SetOption, AVProbe,
# OpenInputFile, DvdTitles, DvdStreamName), OUTFOLDER/SetOption.dict the engine's option names.
# The media clips and the DVD's IFO files come from BUILDDIR/bin/vekfuzz_seeds (default
# build-fuzz), which writes them with the test fixture library and dvdauthor.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: make_fuzz_seeds.sh OUTFOLDER [BUILDDIR]}
builddir=${2:-$top/build-fuzz}

rm -rf "$out"
mkdir -p "$out"/{IniFile,OptionText,SetOption,AVProbe,OpenInputFile,DvdTitles,DvdStreamName}

# seed TARGET NAME TEXT: one seed, the text as given (printf escapes apply).
seed() { printf "$3" > "$out/$1/$2"; }

# INI store: sections, comments, quoting, duplicates, broken headers, CRLF and a BOM.
seed IniFile basic '[General]\nLanguage=en\nWidth=640\nEnabled=1\n'
seed IniFile comments '; settings\n# more\n\n[Paths]\nOutput = /tmp/out \nQuoted=" both ends "\nSingle='"'"'x'"'"'\n'
seed IniFile duplicates '[A]\nk=1\n[B]\nk=2\n[a]\nK=3\nk=4\n'
seed IniFile broken 'loose=before\n[Broken\nx=1\n[Good] trailing\ny=$1F\nz=0x10\nw=-7\n'
seed IniFile crlf '\xef\xbb\xbf[Win]\r\nPath=C:\\Video\r\nEmpty=\r\nNoValue\r\n[Last]\r\nk=v'
seed IniFile profile '[Profile1]\nName=DVD\nVideoCodec=mpeg2video\nOptions=b=6000k<CRLF>g=15\n[Profile2]\nName=Audio\nAudioCodec=mp2\n'

# Converter option texts: line breaks of every kind, "<CRLF>", stream-building names.
seed OptionText basic 'vcodec=mpeg4\nb=800k\nacodec=mp2\nab=128k\n'
seed OptionText crlf 's=320x240\r\nr=25<CRLF>aspect=16:9\r\n\r\nvf=scale=160:120\n'
seed OptionText streams 'acodec=ac3\nnewaudio\nacodec=mp2\nnewaudio\nscodec=dvdsub\nnewsubtitle\nvpre=default\nvfilters=hflip'
seed OptionText odd '  \n=\n==\nNAME=Value=With=Equals\n<CRLF><CRLF>\tkey\t=\tvalue\t\n'

# SetOption: lines of name=value applied in order to one engine.
seed SetOption video 'vcodec=mpeg4\nb=800k\ns=320x240\nr=25\naspect=16:9\nvtag=XVID\npix_fmt=yuv420p'
seed SetOption audio 'acodec=mp2\nab=128k\nar=44100\nac=2\natag=abcd\nsample_fmt=s16\nvol=256'
seed SetOption target 'target=pal-dvd\nf=mpeg\nss=00:00:01.5\nt=10\nmetadata=title=Fuzz'
seed SetOption crop 'croptop=8\ncropbottom=8\ncropleft=16\ncropright=16\npadtop=4\nvf=scale=160:120'
seed SetOption codec 'vcodec=libx264\nvpre=default\ncrf=23\nme_method=hex\nintra_matrix=8,16,19,22,26,27,29,34\nmap=0:0\nitsscale=0:1.5'
seed SetOption generic 'g=12\nbf=2\nqmin=2\nqmax=31\nthreads=2\nvsync=1\nasync=1\nloglevel=quiet'
{
  echo '# The engine'"'"'s option names (from its option table) and a few library ones.'
  grep -o '{"[a-z_0-9]*"' "$top/engine/OptionTable.cpp" | tr -d '{"' | sort -u | sed 's/.*/"&="/'
  for w in g bf crf qmin qmax flags preset tune profile me_method sc_threshold ntsc pal film dvd vcd svcd dv dv50 copy list; do
    echo "\"$w\""
  done
} > "$out/SetOption.dict"

# "opendvd:" names: with and without the list, keys in any case and order, hex values.
seed DvdStreamName full 'opendvd:/dev/sr0|Title=1,FromChapter=2,ToChapter=3,AudioID=128,SubtitleID=32,AudioChannels=2,Deinterlace=0'
seed DvdStreamName short 'opendvd:/media/DVD'
seed DvdStreamName nolist '/home/user/My|Movies/VIDEO_TS'
seed DvdStreamName keys 'OPENDVD:/tmp/disc.iso|deinterlace=1,title=0x2,audioid=-1'
seed DvdStreamName empty 'opendvd:|Title=1'

# Media clips and the DVD's IFO files.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vekfuzz-seeds-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
"$builddir/bin/vekfuzz_seeds" "$tmp/made" 2>"$tmp/seeds.log" || { cat "$tmp/seeds.log" >&2; exit 1; }
cp "$tmp"/made/media/* "$out/AVProbe/"
cp "$tmp"/made/media/* "$out/OpenInputFile/"
cp "$tmp"/made/dvd/* "$out/DvdTitles/"

for d in "$out"/*/; do
  printf '%-14s %2d seeds\n' "$(basename "$d")" "$(ls "$d" | wc -l)"
done
