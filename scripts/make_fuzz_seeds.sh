#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora from small valid inputs made now (nothing binary is
# kept in the tree):
#   scripts/make_fuzz_seeds.sh OUTFOLDER [BUILDDIR]
# OUTFOLDER/<Target>/ gets the seeds of each target (IniFile, OptionText, SetOption, AVProbe,
# OpenInputFile, DvdTitles, DvdStreamName, DvdInput, FormatFile, ProfileSettings),
# OUTFOLDER/<Target>.dict the names a target's input is made of (SetOption, FormatFile,
# ProfileSettings, DvdInput).
# The media clips, the DVD's IFO files and the settings files come from
# BUILDDIR/bin/vekfuzz_seeds (default build-fuzz), which writes them with the test fixture
# library, dvdauthor and the program's own settings writer; the format file is data/vekaviformat.ini.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: make_fuzz_seeds.sh OUTFOLDER [BUILDDIR]}
builddir=${2:-$top/build-fuzz}

rm -rf "$out"
mkdir -p "$out"/{IniFile,OptionText,SetOption,AVProbe,OpenInputFile,DvdTitles,DvdStreamName,DvdInput,FormatFile,ProfileSettings}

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

# "opendvd:" parameter lists after the fuzz disc's path: every title and chapter range,
# stream ids that exist and ones that do not, negative and huge values.
seed DvdInput full 'Title=1,FromChapter=1,ToChapter=2,AudioID=128,SubtitleID=32,AudioChannels=2,Deinterlace=0'
seed DvdInput second 'Title=2,FromChapter=1,ToChapter=1,AudioID=129,SubtitleID=0,AudioChannels=1,Deinterlace=1'
seed DvdInput smallset 'Title=3,FromChapter=1,ToChapter=99,AudioID=0x80,SubtitleID=0,AudioChannels=0,Deinterlace=0'
seed DvdInput ranges 'Title=1,FromChapter=2,ToChapter=1,AudioID=-1,SubtitleID=33'
seed DvdInput huge 'Title=2147483647,FromChapter=-2147483648,ToChapter=0x7fffffff,AudioID=999,AudioChannels=-5'
seed DvdInput zero 'Title=0,FromChapter=0,ToChapter=0'
{
  echo '# The "opendvd:" keys.'
  for k in Title FromChapter ToChapter AudioID SubtitleID AudioChannels Deinterlace; do echo "\"$k=\""; done
  for v in 0 1 2 3 -1 99 128 129 32 0x80 0x7fffffff -2147483648 2147483647; do echo "\"$v\""; done
} > "$out/DvdInput.dict"

# The format file, one profile section a seed (every read of the file parses all of it, so
# the whole file as one input would run a hundred times slower).
awk -v out="$out/FormatFile" '/^\[/ { file = out "/" substr($0, 2, length($0) - 2) ".ini" } file { print > file }' \
  "$top/data/vekaviformat.ini"
# The keys of a profile section, as both files name them.
keys=(Format FileExt VideoSize VideoBitRate FrameRate VideoEncoder SampleRate AudioBitRate AudioEncoder
      Channel Volume)
{
  echo '# The format file'"'"'s keys and values.'
  for k in "${keys[@]}"; do echo "\"$k=\""; echo "\"i$k=\""; done
  for k in paraBitExact paraMaxBitrate paraBufferSize paraLevel paraQscale paraGop paraCoder; do echo "\"$k=\""; done
  for v in '[formatInfo' null 'as source' h264 MPEG-4 ntsc-dvd pal-dvd '%' ,; do echo "\"$v\""; done
} > "$out/FormatFile.dict"
{
  echo '# The settings file'"'"'s profile keys and values.'
  for k in "${keys[@]}"; do echo "\"para$k=\""; echo "\"i$k=\""; done
  for k in paraZoom parazoom FormatCode FormatName lstformat; do echo "\"$k=\""; done
  for v in '[formatInfo' '[settings]' '[lstformat]' null 'as source' full lbox pan center 256 x -1 2147483647 -2147483648 0x 1e308; do
    echo "\"$v\""
  done
} > "$out/ProfileSettings.dict"

# Media clips, the DVD's IFO files and settings files.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vekfuzz-seeds-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
"$builddir/bin/vekfuzz_seeds" "$tmp/made" 2>"$tmp/seeds.log" || { cat "$tmp/seeds.log" >&2; exit 1; }
cp "$tmp"/made/media/* "$out/AVProbe/"
cp "$tmp"/made/media/* "$out/OpenInputFile/"
cp "$tmp"/made/dvd/* "$out/DvdTitles/"
cp "$tmp"/made/settings/* "$out/ProfileSettings/"

for d in "$out"/*/; do
  printf '%-14s %2d seeds\n' "$(basename "$d")" "$(ls "$d" | wc -l)"
done
