/*
 * Formats the time, length and source-name texts of the trim, crop and watermark dialogs. Times
 * arrive in microseconds, except ClockText's seconds. Names are measured and cut in UTF-8 code
 * points through CharacterCount and FirstCharacters, so a multi-byte character is never split.
 */
#include "app/core/EditDialogTexts.h"

#include <cstdio>
#include <filesystem>

namespace vek {

namespace {

// UTF-8 code points in text.
size_t CharacterCount(const std::string& text)
{
    size_t count = 0;
    for (const char c : text) {
        // Continuation bytes have 10 as their top two bits, so each code point is counted at its
        // first byte: the two-byte "é" counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// The first n code points of text.
std::string FirstCharacters(const std::string& text, size_t n)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut falls at the first byte of code point n+1, keeping all of code point n; text
            // with n or fewer code points comes back whole.
            if (seen == n) {
                return text.substr(0, i);
            }
            ++seen;
        }
    }
    return text;
}

std::string Extension(const std::string& file) { return std::filesystem::path(file).extension().string(); }

} // namespace

std::string LongTimeText(std::int64_t t)
{
    char text[64];
    // For 83,456,789 µs this gives 0 hours, 1 minute, 23 seconds and 456,789 * 1000 / 1,000,000 =
    // 456 ms; the %.2lld and %.3lld precisions zero-pad.
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(t / 1000000 / 60 / 60),
                  static_cast<long long>((t / 1000000 / 60) % 60), static_cast<long long>((t / 1000000) % 60),
                  static_cast<long long>((t % 1000000) * 1000 / 1000000));
    return text;
}

std::string ColumnTimeText(std::int64_t t)
{
    char text[64];
    std::snprintf(text, sizeof text, "   %.1lld:%.2lld:%.2lld", static_cast<long long>(t / 1000000 / 60 / 60),
                  static_cast<long long>((t / 1000000 / 60) % 60), static_cast<long long>((t / 1000000) % 60));
    return text;
}

std::string ClockText(std::int64_t s)
{
    // Negative seconds are clamped here.
    if (s < 0) {
        s = 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%lld:%.2lld:%.2lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

std::string LengthSecondsText(std::int64_t t)
{
    char text[64];
    // 5,025,000 µs gives 5 whole seconds and 5,025 % 1000 = 25 ms, shown as "5.025 Seconds".
    std::snprintf(text, sizeof text, "%lld.%.3lld Seconds", static_cast<long long>(t / 1000000),
                  static_cast<long long>(t / 1000 % 1000));
    return text;
}

bool SourceNameShortened(const std::string& sourceFile) { return CharacterCount(sourceFile) > 50; }

std::string ShortSourceName(const std::string& sourceFile)
{
    if (!SourceNameShortened(sourceFile)) {
        return sourceFile;
    }
    // A 60-character "name.mkv" becomes its first 44 characters, "..", ".mkv" and two blanks.
    return FirstCharacters(sourceFile, 44) + ".." + Extension(sourceFile) + "  ";
}

std::string WatermarkCaption(const std::string& sourceFile)
{
    // The caption uses its own limits: whole under 56 characters, else 50 are kept, with three
    // blanks after "Water Mark".
    if (CharacterCount(sourceFile) < 56) {
        return "Water Mark  " + sourceFile;
    }
    return "Water Mark   " + FirstCharacters(sourceFile, 50) + ".." + Extension(sourceFile) + "  ";
}

} // namespace vek
