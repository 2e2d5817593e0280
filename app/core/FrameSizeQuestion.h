#pragma once
// The yes/no question an option builder asks when a profile's frame size text is malformed.
// The window asks the user; the command line answers from a flag.

namespace vek {

inline constexpr const char* FrameSizeQuestionCaption = "Warning";
inline constexpr const char* FrameSizeQuestionText = "Error output Video Size.Use the default size 320x240?";

class TFrameSizeQuestion {
public:
    virtual ~TFrameSizeQuestion() = default;
    // True (Yes): use 320x240. False (No): keep the source's size.
    virtual bool UseDefaultFrameSize() = 0;
};

// A fixed answer, for the command line and for tests; counts how often it was asked.
class TFixedFrameSizeAnswer : public TFrameSizeQuestion {
public:
    explicit TFixedFrameSizeAnswer(bool useDefault) : useDefault_(useDefault) {}
    bool UseDefaultFrameSize() override
    {
        ++askCount_;
        return useDefault_;
    }
    int AskCount() const { return askCount_; }

private:
    bool useDefault_;
    int askCount_ = 0;
};

} // namespace vek
