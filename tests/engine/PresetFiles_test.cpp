#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/BuiltinPresets.h"

using namespace vek;

namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

// The key=value lines of a preset text, in order.
TPairs Pairs(const std::string& text)
{
    TPairs pairs;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << line;
        pairs.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return pairs;
}

// Every file in data/presets is the built-in preset of its name, key by key, and no
// built-in preset is without its file.
TEST(BuiltinPresets, EveryPresetFileIsEmbeddedUnderItsName)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(VEK_PRESET_DIR)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        files.insert(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(text.empty());

        const TOptionsPreset* preset = FindBuiltinPreset(name.c_str());
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(Pairs(preset->Text), Pairs(text));
        EXPECT_EQ(preset->Text, text);
    }
    EXPECT_EQ(files.size(), BuiltinPresets().size());
    for (const TOptionsPreset& preset : BuiltinPresets()) {
        EXPECT_EQ(files.count(preset.Name), 1u) << preset.Name;
    }
}

} // namespace
