/*
 * Splits one command's words into positional arguments, valued options and flags, stopping at the
 * first error.
 */
#include "cli/CommandArgs.h"

namespace vek {

std::string TCommandArgs::Value(const std::string& name, const std::string& defaultValue) const
{
    const auto found = Values.find(name);
    return found == Values.end() ? defaultValue : found->second;
}

TCommandArgs ParseCommandArgs(int argc, char** argv, const std::set<std::string>& valued,
                              const std::set<std::string>& flags)
{
    TCommandArgs args;
    // Every entry, index 0 included, is examined, so argv must hold only the command's own words.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool named = valued.count(arg) != 0 || flags.count(arg) != 0;
        // A lone "--" or an undeclared "-x" counts as positional, so "-" stays a file name.
        if (named || (arg.size() > 2 && arg.compare(0, 2, "--") == 0)) {
            if (valued.count(arg)) {
                if (i + 1 >= argc) {
                    args.Error = "option " + arg + " needs a value";
                    return args;
                }
                // A repeated valued option keeps its last value, and the value is taken as is even
                // when it starts with "-".
                args.Values[arg] = argv[++i];
            } else if (flags.count(arg)) {
                args.Flags.insert(arg);
            } else {
                args.Error = "unknown option " + arg;
                return args;
            }
        } else {
            args.Positional.push_back(arg);
        }
    }
    return args;
}

} // namespace vek
