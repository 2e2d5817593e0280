#pragma once
// Engine tests that run whole conversions: fixture clips written once per test, options in
// command-line order (after the input, before the output), the run's error text with the
// warnings it logged.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {

using TOptions = std::vector<std::pair<std::string, std::string>>;

class EngineRunTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        E().Verbose = 0;
    }

    // The fixture written to name unless a test wrote it already.
    std::filesystem::path Fixture(const std::string& name, const TMediaFixture& media)
    {
        const std::filesystem::path path = dir_ / name;
        if (!std::filesystem::exists(path)) {
            WriteMediaFixture(path, media);
        }
        return path;
    }

    // One input, the options, one output, run to its end on this thread. Empty when the run
    // went through, else what went wrong.
    std::string Convert(const std::filesystem::path& input, const TOptions& options,
                        const std::filesystem::path& output)
    {
        if (!E().OpenInputFile(input.string())) {
            return "input: " + E().LastError;
        }
        for (const auto& [name, value] : options) {
            E().SetOption(name, value);
        }
        if (E().OpenOutputFile(output.string(), false) != 1) {
            return "output: " + E().LastError;
        }
        E().StartConvert(false);
        if (E().ErrorOccurred || !E().Finished) {
            return "run: " + E().ErrorMessage + LogText();
        }
        return {};
    }

    std::string LogText()
    {
        std::string text;
        for (const TLogLine& line : Log()) {
            if (line.Level <= vek::llWarning) {
                text += "\n" + line.Text;
            }
        }
        return text;
    }

    TTempDir dir_{"vekengrun"};
};

} // namespace vektest
