#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "media/UnixTime.h"

using namespace vek;

namespace {

// Sets TZ for one test and puts the old value back.
class TTimeZone {
public:
    explicit TTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TTimeZone()
    {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(UnixTimeToLocal, CountsDaysFrom1899WithTheZonesOffset)
{
    struct TCase {
        const char* Zone; // POSIX zone strings: no time-zone database needed
        std::int64_t Seconds;
        double Expected;
    };
    const TCase cases[] = {
        {"UTC0", 0, 25569.0},
        {"UTC0", 86400 + 43200, 25570.5},
        {"UTC0", 1700000000, 1700000000 / 86400.0 + 25569.0},
        {"EET-2", 0, 25569.0 + 2.0 / 24.0},  // two hours east
        {"EST5", 86400, 25570.0 - 5.0 / 24.0}, // five hours west
    };
    for (const TCase& c : cases) {
        const TTimeZone zone(c.Zone);
        EXPECT_NEAR(UnixTimeToLocal(c.Seconds), c.Expected, 1e-9) << c.Zone << " " << c.Seconds;
    }
}

} // namespace
