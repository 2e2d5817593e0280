#pragma once
// The arguments of one command: plain arguments in order, and "--name value" or "--flag"
// options by name.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {

struct TCommandArgs {
    std::vector<std::string> Positional;
    std::map<std::string, std::string> Values; // "--profile" -> "0"
    std::set<std::string> Flags;               // "--keep-size"
    std::string Error;                         // empty when the arguments parsed

    bool Has(const std::string& name) const { return Values.count(name) != 0 || Flags.count(name) != 0; }
    std::string Value(const std::string& name, const std::string& defaultValue = "") const;
};

// valued: the options that take a value; flags: those that do not (both may hold short
// names such as "-o"). Anything else that starts with "--" is an error, as is a valued
// option at the end.
TCommandArgs ParseCommandArgs(int argc, char** argv, const std::set<std::string>& valued,
                              const std::set<std::string>& flags);

} // namespace vek
