#pragma once
// What the converting and profile commands share: the edition's files (the settings file
// may be another one, given with --settings), choosing a profile as the window's list does,
// and the answers to the questions the window would ask.
#include <cstdio>
#include <string>

#include "app/core/FrameSizeQuestion.h"
#include "app/core/GlobalObject.h"
#include "app/core/OutputName.h"

namespace vek {

// The edition's global object; settingsPath (when not empty) replaces the settings file.
TGlobalObject CliGlobal(const std::string& settingsPath);

// False, with the reason printed, when the format file (the profiles' parameter lists)
// cannot be read: without it every profile would silently convert with empty parameters.
bool FormatFileReadable(const TGlobalObject& global);

// A profile code of the catalogue ("2108"), or -1 with the reason in error.
int ParseProfileCode(const std::string& text, std::string& error);

// Makes code the selected profile ("FormatCode" and "FormatName", as choosing its row in the
// window does). A profile never set before gets the parameters of its Default button, so it
// converts as its format file intends (the window's panel would show those too); returns
// true when it did that.
bool SelectProfile(const TGlobalObject& global, int code);

// The output folder warning, printed.
class TPrintedWarning : public TOutputNameWarning {
public:
    void ShowWarning(const std::string& caption, const std::string& text) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
};

// The frame-size question answered by --fit (yes: 320x240) or --keep-size (no: the source's
// size); the answer is printed with the question.
class TFlagFrameSizeAnswer : public TFrameSizeQuestion {
public:
    explicit TFlagFrameSizeAnswer(bool fit) : fit_(fit) {}
    bool UseDefaultFrameSize() override;

private:
    bool fit_;
};

} // namespace vek
