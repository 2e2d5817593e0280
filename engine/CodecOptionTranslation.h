#pragma once
#include <span>
#include <string>
#include <vector>

namespace vek {

// One private option of an encoder, kept until the encoder is opened.
struct TPrivateOption {
    std::string Key;
    std::string Value;
};

// What an option written for the 2010 libx264 wrapper becomes for the current libx264.
struct TOptionTranslation {
    // The table knows the key or some of its flag words; otherwise the option is generic.
    bool Handled = false;
    // Private options of the current libx264 encoder, in order.
    std::vector<TPrivateOption> Private;
    // Flag words the table does not know, with their signs, left for the generic option of
    // the same key ("+qpel"); empty when nothing is left.
    std::string GenericValue;
    // Items that have no current equivalent ("flags2=+brdo", "bidir_refine=1").
    std::vector<std::string> Skipped;
};

// Translates one key=value of the 2010 libx264 vocabulary. Keys that the current libraries
// still read as generic codec options (g, qmin, bf, refs, subq, cmp, level, ...) come back
// not Handled.
TOptionTranslation TranslateLibx264Option(const std::string& key, const std::string& value);

// The 2010 wrapper filled libx264's settings from the codec context, whose defaults had
// CABAC, B-frames, the 8x8 transform, weighted prediction, B-pyramids and mixed references
// off and one reference frame; a 2010 preset names only what it changes from those. The
// current wrapper starts from libx264's own defaults, which turn all of them on (an iPod
// preset without "bf" would give B-frames and the High profile). These are the old defaults,
// one key=value of the 2010 vocabulary each, for a libx264 preset to start from.
std::span<const TPrivateOption> Libx264ImplicitDefaults();

} // namespace vek
