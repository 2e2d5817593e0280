// The converter's free option text and how SetOutputFile turns codec, preset, size and filter
// values into the output's streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/OptionText.h"
#include "tests/components/ConverterTestSupport.h"

namespace vektest {
namespace {

using vek::TOptionLine;

// One table row: the row's name for the test title, a piece of option text, and the name and value
// pairs that parsing it should yield, in order.
struct TParseCase {
    const char* Name;
    std::string Text;
    std::vector<std::pair<std::string, std::string>> Lines;
};

class OptionTextParse : public ::testing::TestWithParam<TParseCase> {};

// Each parsed line is reduced to its name and value, so the comparison also checks how many lines
// there are and their order.
TEST_P(OptionTextParse, SplitsLinesAtTheFirstEquals)
{
    std::vector<std::pair<std::string, std::string>> got;
    for (const TOptionLine& line : vek::ParseOptionText(GetParam().Text)) {
        got.emplace_back(line.Name, line.Value);
    }
    EXPECT_EQ(got, GetParam().Lines);
}

// From the cases: the whole text is trimmed before it is split, so the leading space in " vb"
// survives; empty lines are dropped; only names are lower-cased; and a line without '=' has an
// empty value.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionTextParse,
    ::testing::Values(
        TParseCase{"Empty", "", {}},
        TParseCase{"Trimmed", " \r\n\tar=22050 \r\n", {{"ar", "22050"}}},
        TParseCase{"LineBreaks", "a=1\r\nb=2\nc=3\rd=4", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        TParseCase{"LiteralCrlf", "a=1<CRLF>b=2<CRLF><CRLF>c=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        TParseCase{"NamesLowerCasedNotTrimmed", "ACodec=MP2\n vb=1", {{"acodec", "MP2"}, {" vb", "1"}}},
        TParseCase{"ValueKeepsFurtherEquals", "vf=scale=320:240", {{"vf", "scale=320:240"}}},
        TParseCase{"NoEqualsIsEmptyValue", "newaudio\nnewvideo=", {{"newaudio", ""}, {"newvideo", ""}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Applies parsed lines straight to a bare engine, with no task and no component call in between.
class OptionTextApply : public ConverterTest {
protected:
    void SetUp() override
    {
        ConverterTest::SetUp();
        // The engine must be initialised before options are applied, or the fields checked below
        // would have no defined starting values.
        engine_.InitEngine();
    }
    vek::TCustomFFmpeg engine_;
};

TEST_F(OptionTextApply, OutputCaseSkipsStreamNamesAndCodecAndSize)
{
    const auto lines = vek::ParseOptionText(
        "vcodec=copy\nacodec=copy\nscodec=copy\ns=320x240\nvf=hflip\nvfilters=vflip\napre=x\nvpre=y\nspre=z\n"
        "newaudio=\nnewvideo=\nnewsubtitle=\nar=22050\nalang=fre\nno_such_option=1");
    // Output case: every field below keeps its initial value except the two that are not stream
    // names, codecs, sizes or filters. The unknown option is passed over without an exception.
    vek::ApplyOptionText(engine_, lines, false);
    EXPECT_EQ(engine_.VideoStreamCopy, 0);
    EXPECT_EQ(engine_.AudioStreamCopy, 0);
    EXPECT_EQ(engine_.SubtitleStreamCopy, 0);
    EXPECT_EQ(engine_.FrameWidth, 0);
    EXPECT_EQ(engine_.VideoFilters, "");
    EXPECT_EQ(engine_.AudioSampleRate, 22050);
    EXPECT_EQ(engine_.AudioLanguage, "fre");
}

TEST_F(OptionTextApply, InputCaseAppliesCodecAndSize)
{
    // Input case: names are still lower-cased, so "VCodec" sets stream copy, and "s" is split into
    // width and height. The filter line is ignored here as well.
    vek::ApplyOptionText(engine_, vek::ParseOptionText("VCodec=copy<CRLF>s=320x240<CRLF>vf=hflip"), true);
    EXPECT_NE(engine_.VideoStreamCopy, 0);
    EXPECT_EQ(engine_.FrameWidth, 320);
    EXPECT_EQ(engine_.FrameHeight, 240);
    EXPECT_EQ(engine_.VideoFilters, "");
}

TEST_F(OptionTextApply, BadValueOfAKnownOptionRaises)
{
    // A known option whose value does not parse raises, unlike an unknown name, which is skipped.
    EXPECT_ANY_THROW(vek::ApplyOptionText(engine_, vek::ParseOptionText("ar=fast"), false));
}

TEST(StreamDefaults, FirstOccurrenceIsTheDefaultLaterOnesServeNewStreams)
{
    // The record's acodec and vf fields are empty, so the first line for each name becomes its
    // default. Later lines are queued for Take.
    vek::TStreamDefaults d({{"acodec", ""}, {"vf", ""}},
                           vek::ParseOptionText("acodec=mp2\nvfilters=hflip\nnewaudio\nacodec=ac3\nvf=vflip\n"
                                                "vfilters=negate\nacodec="));
    EXPECT_EQ(d.Default("acodec"), "mp2");
    EXPECT_EQ(d.Default("vf"), "hflip"); // "vfilters" counts as "vf"
    // Take hands out the queued values in line order and falls back to the default once the queue
    // is empty. The trailing empty "acodec=" gives nothing other than the default.
    EXPECT_EQ(d.Take("acodec"), "ac3");
    EXPECT_EQ(d.Take("acodec"), "mp2"); // none left: the default
    EXPECT_EQ(d.Take("vf"), "vflip");
    EXPECT_EQ(d.Take("vf"), "negate");
    EXPECT_EQ(d.Take("vf"), "hflip");
    EXPECT_EQ(d.Take("s"), "");
}

TEST(StreamDefaults, RecordFieldWinsAndEveryLineServesAStream)
{
    // Because the record field is set, it is the default, and both lines are queued for extra
    // streams instead of the first one being used up as the default.
    vek::TStreamDefaults d({{"vcodec", "mpeg4"}}, vek::ParseOptionText("vcodec=mpeg2video\nvcodec=mpeg1video"));
    EXPECT_EQ(d.Default("vcodec"), "mpeg4");
    ASSERT_EQ(d.Entries().size(), 2u);
    EXPECT_EQ(d.Take("vcodec"), "mpeg2video");
    EXPECT_EQ(d.Take("vcodec"), "mpeg1video");
}

// The audio encoders of the task's first output, in stream order.
std::vector<std::string> AudioEncoders(const vek::TCustomFFmpeg& e)
{
    std::vector<std::string> names;
    const AVFormatContext* oc = e.OutputFiles[0];
    // Stream i of the first output lines up with OutputEncoders[i]. The loop stops at the shorter
    // of the two, and a null encoder counts as stream copy.
    for (unsigned i = 0; i < oc->nb_streams && i < e.OutputEncoders.size(); ++i) {
        if (oc->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            names.push_back(e.OutputEncoders[i] ? e.OutputEncoders[i]->name : "copy");
        }
    }
    return names;
}

TEST_F(ConverterTest, SecondCodecLineServesTheStreamANewaudioLineAdds)
{
    const int task = C().AddTask(Clip().string());
    ASSERT_EQ(task, 0) << C().LastErrMsg();
    vek::TOutputOptions options;
    C().InitOutputOptions(options);
    options.VideoCodec = "copy";
    // The record leaves AudioCodec empty, so mp2 serves the clip's own audio stream and ac3, the
    // later line, serves the stream that newaudio adds.
    options.ExtOptions = "acodec=mp2\r\nnewaudio=\r\nacodec=ac3";
    ASSERT_TRUE(C().SetOutputFile(task, Output(0).string(), &options)) << C().LastErrMsg();
    EXPECT_EQ(AudioEncoders(C().Task(task)), (std::vector<std::string>{"mp2", "ac3"}));
}

TEST_F(ConverterTest, RecordCodecServesTheFirstStreamAndEveryLineAnExtraOne)
{
    const int task = C().AddTask(Clip().string());
    ASSERT_EQ(task, 0) << C().LastErrMsg();
    vek::TOutputOptions options;
    C().InitOutputOptions(options);
    options.VideoCodec = "copy";
    options.AudioCodec = "ac3";
    // The record's ac3 serves the first audio stream, and the mp2 line is left for the stream that
    // newaudio creates.
    options.ExtOptions = "acodec=mp2<CRLF>newaudio";
    ASSERT_TRUE(C().SetOutputFile(task, Output(0).string(), &options)) << C().LastErrMsg();
    EXPECT_EQ(AudioEncoders(C().Task(task)), (std::vector<std::string>{"ac3", "mp2"}));
}

TEST_F(ConverterTest, OutputOptionErrorIsAResultWithTheMessage)
{
    const int task = C().AddTask(Clip().string());
    ASSERT_EQ(task, 0) << C().LastErrMsg();
    vek::TOutputOptions options = CopyOptions();
    options.FrameSize = "not-a-size";
    // A bad size is reported as a false result with the message in LastErrMsg, not as an
    // exception.
    EXPECT_FALSE(C().SetOutputFile(task, Output(0).string(), &options));
    EXPECT_EQ(C().LastErrMsg(), "Incorrect frame size");
    EXPECT_EQ(C().TaskCount(), 1); // the task stays for the application to remove
}

} // namespace
} // namespace vektest
