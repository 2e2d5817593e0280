#include "engine/BuiltinPresets.h"

#include <iterator>
#include <strings.h>

namespace vek {

namespace {

// The texts use the option names of the 2010 libx264 wrapper; LoadPreset translates them
// (CodecOptionTranslation.h). Entries that share a text point to the same constant.

constexpr char kLibx264Baseline[] =
    "coder=0\n"
    "bf=0\n"
    "flags2=-wpred-dct8x8\n"
    "wpredp=0\n";

constexpr char kLibx264Default[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=hex\n"
    "subq=7\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=3\n"
    "directpred=1\n"
    "trellis=1\n"
    "flags2=+mixed_refs+wpred+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Fast[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=hex\n"
    "subq=6\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=2\n"
    "directpred=1\n"
    "trellis=1\n"
    "flags2=+bpyramid+mixed_refs+wpred+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264FastFirstpass[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partb8x8\n"
    "me_method=dia\n"
    "subq=2\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=0\n"
    "flags2=+bpyramid-mixed_refs+wpred-dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Faster[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=hex\n"
    "subq=4\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=2\n"
    "directpred=1\n"
    "trellis=1\n"
    "flags2=+bpyramid-mixed_refs+wpred+dct8x8+fastpskip\n"
    "wpredp=1\n";

constexpr char kLibx264FasterFirstpass[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partb8x8\n"
    "me_method=dia\n"
    "subq=2\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=0\n"
    "flags2=+bpyramid-mixed_refs+wpred-dct8x8+fastpskip\n"
    "wpredp=1\n";

constexpr char kLibx264Fastfirstpass[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partp4x4-partb8x8\n"
    "me_method=dia\n"
    "subq=2\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=3\n"
    "trellis=0\n"
    "flags2=-bpyramid-wpred-mixed_refs-dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Hq[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=umh\n"
    "subq=8\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=4\n"
    "directpred=3\n"
    "trellis=1\n"
    "flags2=+wpred+mixed_refs+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Ipod320[] =
    "coder=0\n"
    "bf=0\n"
    "flags2=-wpred-dct8x8\n"
    "level=13\n"
    "maxrate=768000\n"
    "bufsize=3000000\n"
    "wpredp=0\n";

constexpr char kLibx264Ipod640[] =
    "coder=0\n"
    "bf=0\n"
    "refs=1\n"
    "flags2=-wpred-dct8x8\n"
    "level=30\n"
    "maxrate=10000000\n"
    "bufsize=10000000\n"
    "wpredp=0\n";

constexpr char kLibx264LosslessFast[] =
    "coder=0\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8+parti4x4+partp8x8-partp4x4-partb8x8\n"
    "me_method=hex\n"
    "subq=3\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "directpred=1\n"
    "flags2=+fastpskip\n"
    "cqp=0\n"
    "wpredp=0\n";

constexpr char kLibx264LosslessMax[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8\n"
    "me_method=esa\n"
    "subq=8\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "refs=16\n"
    "directpred=1\n"
    "flags2=+mixed_refs+dct8x8+fastpskip\n"
    "cqp=0\n"
    "wpredp=2\n";

constexpr char kLibx264LosslessMedium[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8+parti4x4+partp8x8+partp4x4-partb8x8\n"
    "me_method=hex\n"
    "subq=5\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "directpred=1\n"
    "flags2=+fastpskip\n"
    "cqp=0\n"
    "wpredp=2\n";

constexpr char kLibx264LosslessSlow[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8\n"
    "me_method=umh\n"
    "subq=6\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "refs=2\n"
    "directpred=1\n"
    "flags2=+dct8x8+fastpskip\n"
    "cqp=0\n"
    "wpredp=2\n";

constexpr char kLibx264LosslessSlower[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8\n"
    "me_method=umh\n"
    "subq=8\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "refs=4\n"
    "directpred=1\n"
    "flags2=+mixed_refs+dct8x8+fastpskip\n"
    "cqp=0\n"
    "wpredp=2\n";

constexpr char kLibx264LosslessUltrafast[] =
    "coder=0\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partp4x4-partb8x8\n"
    "me_method=dia\n"
    "subq=0\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "directpred=1\n"
    "flags2=+fastpskip\n"
    "cqp=0\n";

constexpr char kLibx264Main[] =
    "flags2=-dct8x8\n";

constexpr char kLibx264Max[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partp4x4+partb8x8\n"
    "me_method=tesa\n"
    "subq=10\n"
    "me_range=24\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=16\n"
    "directpred=3\n"
    "trellis=2\n"
    "flags2=+wpred+mixed_refs+dct8x8-fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Medium[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=hex\n"
    "subq=7\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=3\n"
    "directpred=1\n"
    "trellis=1\n"
    "flags2=+bpyramid+mixed_refs+wpred+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Normal[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=hex\n"
    "subq=6\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=2\n"
    "directpred=3\n"
    "trellis=0\n"
    "flags2=+wpred+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Placebo[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partp4x4+partb8x8\n"
    "me_method=tesa\n"
    "subq=10\n"
    "me_range=24\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=16\n"
    "refs=16\n"
    "directpred=3\n"
    "trellis=2\n"
    "flags2=+bpyramid+mixed_refs+wpred+dct8x8-fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Slow[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=umh\n"
    "subq=8\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=5\n"
    "directpred=3\n"
    "trellis=1\n"
    "flags2=+bpyramid+mixed_refs+wpred+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264SlowFirstpass[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partb8x8\n"
    "me_method=dia\n"
    "subq=2\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=3\n"
    "trellis=0\n"
    "flags2=+bpyramid-mixed_refs+wpred-dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Slower[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partp4x4+partb8x8\n"
    "me_method=umh\n"
    "subq=9\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=8\n"
    "directpred=3\n"
    "trellis=2\n"
    "flags2=+bpyramid+mixed_refs+wpred+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Slowfirstpass[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=hex\n"
    "subq=6\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=3\n"
    "trellis=0\n"
    "flags2=+wpred+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Superfast[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4-partp8x8-partb8x8\n"
    "me_method=dia\n"
    "subq=1\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=0\n"
    "flags2=+bpyramid-mixed_refs+wpred+dct8x8+fastpskip-mbtree\n"
    "wpredp=0\n";

constexpr char kLibx264SuperfastFirstpass[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partb8x8\n"
    "me_method=dia\n"
    "subq=1\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=0\n"
    "flags2=+bpyramid-mixed_refs+wpred-dct8x8+fastpskip-mbtree\n"
    "wpredp=0\n";

constexpr char kLibx264Ultrafast[] =
    "coder=0\n"
    "flags=-loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partb8x8\n"
    "me_method=dia\n"
    "subq=0\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=0\n"
    "i_qfactor=0.71\n"
    "b_strategy=0\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=0\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=0\n"
    "flags2=-bpyramid-mixed_refs-wpred-dct8x8+fastpskip-mbtree\n"
    "wpredp=0\n";

constexpr char kLibx264Veryfast[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partb8x8\n"
    "me_method=hex\n"
    "subq=2\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=0\n"
    "flags2=+bpyramid-mixed_refs+wpred+dct8x8+fastpskip-mbtree\n"
    "wpredp=0\n";

constexpr char kLibx264VeryfastFirstpass[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partb8x8\n"
    "me_method=dia\n"
    "subq=2\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=0\n"
    "flags2=+bpyramid-mixed_refs+wpred-dct8x8+fastpskip-mbtree\n"
    "wpredp=0\n";

constexpr char kLibx264Veryslow[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=+parti8x8+parti4x4+partp8x8+partp4x4+partb8x8\n"
    "me_method=umh\n"
    "subq=10\n"
    "me_range=24\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=8\n"
    "refs=16\n"
    "directpred=3\n"
    "trellis=2\n"
    "flags2=+bpyramid+mixed_refs+wpred+dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264VeryslowFirstpass[] =
    "coder=1\n"
    "flags=+loop\n"
    "cmp=+chroma\n"
    "partitions=-parti8x8-parti4x4-partp8x8-partb8x8\n"
    "me_method=dia\n"
    "subq=2\n"
    "me_range=24\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=2\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=8\n"
    "refs=1\n"
    "directpred=3\n"
    "trellis=0\n"
    "flags2=+bpyramid-mixed_refs+wpred-dct8x8+fastpskip\n"
    "wpredp=2\n";

constexpr char kLibx264Psp[] =
    "coder=1\n"
    "flags=+loop\n"
    "level=30\n"
    "cmp=+chroma\n"
    "partitions=+parti4x4+parti8x8+partp8x8+partb8x8\n"
    "me_method=umh\n"
    "subq=7\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=2\n"
    "b=1250000\n"
    "maxrate=1500000\n"
    "bufsize=4000000\n"
    "bt=256000\n"
    "sc_threshold=40\n";

constexpr char kLibx264Ps3[] =
    "coder=1\n"
    "flags=+loop\n"
    "level=30\n"
    "cmp=+chroma\n"
    "partitions=+parti4x4+parti8x8+partp8x8+partb8x8\n"
    "me_method=umh\n"
    "subq=7\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "bf=3\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=2\n"
    "maxrate=3500000\n"
    "bufsize=4000000\n"
    "bt=256000\n"
    "sc_threshold=40\n";

constexpr char kLibx264Ipod[] =
    "coder=0\n"
    "flags=+loop\n"
    "level=30\n"
    "cmp=+chroma\n"
    "partitions=+parti4x4+parti8x8+partp8x8\n"
    "me_method=umh\n"
    "subq=7\n"
    "me_range=16\n"
    "g=250\n"
    "keyint_min=25\n"
    "sc_threshold=40\n"
    "i_qfactor=0.71\n"
    "b_strategy=1\n"
    "qcomp=0.6\n"
    "qmin=10\n"
    "qmax=51\n"
    "qdiff=4\n"
    "refs=1\n"
    "directpred=1\n"
    "trellis=2\n"
    "b=1000000\n"
    "maxrate=1250000\n"
    "bufsize=4000000\n"
    "bt=256000\n"
    "sc_threshold=40\n";

constexpr TOptionsPreset kPresets[] = {
    {"libx264-baseline", kLibx264Baseline},
    {"libx264-default", kLibx264Default},
    {"libx264-fast", kLibx264Fast},
    {"libx264-fast_firstpass", kLibx264FastFirstpass},
    {"libx264-faster", kLibx264Faster},
    {"libx264-faster_firstpass", kLibx264FasterFirstpass},
    {"libx264-fastfirstpass", kLibx264Fastfirstpass},
    {"libx264-hq", kLibx264Hq},
    {"libx264-ipod320", kLibx264Ipod320},
    {"libx264-ipod640", kLibx264Ipod640},
    {"libx264-lossless_fast", kLibx264LosslessFast},
    {"libx264-lossless_max", kLibx264LosslessMax},
    {"libx264-lossless_medium", kLibx264LosslessMedium},
    {"libx264-lossless_slow", kLibx264LosslessSlow},
    {"libx264-lossless_slower", kLibx264LosslessSlower},
    {"libx264-lossless_ultrafast", kLibx264LosslessUltrafast},
    {"libx264-main", kLibx264Main},
    {"libx264-max", kLibx264Max},
    {"libx264-medium", kLibx264Medium},
    {"libx264-medium_firstpass", kLibx264FastFirstpass},
    {"libx264-normal", kLibx264Normal},
    {"libx264-placebo", kLibx264Placebo},
    {"libx264-placebo_firstpass", kLibx264Placebo},
    {"libx264-slow", kLibx264Slow},
    {"libx264-slow_firstpass", kLibx264SlowFirstpass},
    {"libx264-slower", kLibx264Slower},
    {"libx264-slower_firstpass", kLibx264SlowFirstpass},
    {"libx264-slowfirstpass", kLibx264Slowfirstpass},
    {"libx264-superfast", kLibx264Superfast},
    {"libx264-superfast_firstpass", kLibx264SuperfastFirstpass},
    {"libx264-ultrafast", kLibx264Ultrafast},
    {"libx264-ultrafast_firstpass", kLibx264Ultrafast},
    {"libx264-veryfast", kLibx264Veryfast},
    {"libx264-veryfast_firstpass", kLibx264VeryfastFirstpass},
    {"libx264-veryslow", kLibx264Veryslow},
    {"libx264-veryslow_firstpass", kLibx264VeryslowFirstpass},
    {"libx264-psp", kLibx264Psp},
    {"libx264-ps3", kLibx264Ps3},
    {"libx264-ipod", kLibx264Ipod},
    {"libx264-mp4", kLibx264Psp},
};

static_assert(std::size(kPresets) == 40);

} // namespace

std::span<const TOptionsPreset> BuiltinPresets() { return kPresets; }

const TOptionsPreset* FindBuiltinPreset(const char* name)
{
    for (const TOptionsPreset& preset : kPresets) {
        if (strcasecmp(preset.Name, name) == 0) {
            return &preset;
        }
    }
    return nullptr;
}

} // namespace vek
