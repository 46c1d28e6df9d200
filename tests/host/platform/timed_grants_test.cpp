/*
 * Checks two stores of short-lived permissions, in which one grant lets one later request through
 * if it comes within the lifetime. TimedGrants goes by time alone, AddressGrants by time and
 * address. A row is a list of steps replayed on a fresh object, with the time passed in as start
 * plus the step's milliseconds, so nothing sleeps and the machine's speed does not matter. Steps
 * of one row build on each other, and their times must not run backwards.
 */
#include "platform/timed_grants.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace velmora;
using namespace std::chrono_literals;

// One step: at `at` ms, a grant ('a', an announcement) or a request ('r', with whether it is granted).
struct Step {
    char kind;
    int at;
    // Compared for requests alone; a grant step leaves it at false.
    bool granted = false;
};

TEST(TimedGrants, OneRequestForEachGrantWithinItsLifetime)
{
    struct Case {
        char const* name;
        std::vector<Step> steps;
    };
    // A request exactly 2000 ms after its grant still passes. In the shadowing row the first grant
    // is 2500 ms old at the request and has expired, but the second is 600 ms old and serves it;
    // at 2501 nothing is left. In the last row six grants serve four requests, so no more than
    // four are kept.
    Case const cases[] = {
        { "a request with no announcement", { { 'r', 0, false } } },
        { "a request just after its announcement", { { 'a', 0 }, { 'r', 10, true } } },
        { "a request at the lifetime's end", { { 'a', 0 }, { 'r', 2000, true } } },
        { "a request 2.1 s after its announcement", { { 'a', 0 }, { 'r', 2100, false } } },
        { "two requests after one announcement", { { 'a', 0 }, { 'r', 5, true }, { 'r', 6, false } } },
        { "two announcements, then two requests", { { 'a', 0 }, { 'a', 1 }, { 'r', 5, true }, { 'r', 6, true } } },
        { "a second announcement without a request expires as well",
            { { 'a', 0 }, { 'r', 5, true }, { 'a', 10 }, { 'r', 2500, false } } },
        { "an old announcement does not shadow a fresh one",
            { { 'a', 0 }, { 'a', 1900 }, { 'r', 2500, true }, { 'r', 2501, false } } },
        { "announcing many at once keeps only a few",
            { { 'a', 0 }, { 'a', 0 }, { 'a', 0 }, { 'a', 0 }, { 'a', 0 }, { 'a', 0 }, { 'r', 1, true },
                { 'r', 1, true }, { 'r', 1, true }, { 'r', 1, true }, { 'r', 1, false } } },
    };
    TimedGrants::Clock::time_point const start {};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows fit a lifetime of at least 2000 ms and less than 2100 ms; another value of this
        // constant needs other times in the table.
        TimedGrants grants(capture_grant_lifetime);
        for (auto const& step : c.steps) {
            auto now = start + std::chrono::milliseconds(step.at);
            if (step.kind == 'a')
                grants.grant(now);
            else
                EXPECT_EQ(grants.take(now), step.granted) << "request at " << step.at << " ms";
        }
    }
}

TEST(AddressGrants, OneLoadOfTheAddressForEachGrantWithinItsLifetime)
{
    // Hides the outer Step within this test, as a step needs an address here.
    struct Step {
        char kind; // 'g': a grant, 't': a take, with whether it is granted
        int at;
        char const* address;
        bool granted = false;
    };
    struct Case {
        char const* name;
        std::vector<Step> steps;
    };
    constexpr char const* page = "velmora://localhost/index.html";
    // A take that finds no match uses nothing up: in the query row the refused load at 1 ms leaves
    // the grant for the page at 2 ms. In the last row eight newer grants follow the one for /a and
    // push it out, so at most eight are kept.
    Case const cases[] = {
        { "a load nobody reported", { { 't', 0, page, false } } },
        { "a reported load", { { 'g', 0, page }, { 't', 100, page, true } } },
        { "the fragment is not compared",
            { { 'g', 0, "velmora://localhost/index.html#main" },
                { 't', 1, "velmora://localhost/index.html#x", true } } },
        { "another query is another address",
            { { 'g', 0, page }, { 't', 1, "velmora://localhost/index.html?x", false }, { 't', 2, page, true } } },
        { "one load for each report", { { 'g', 0, page }, { 't', 1, page, true }, { 't', 2, page, false } } },
        { "a report too old", { { 'g', 0, page }, { 't', 10001, page, false } } },
        { "many reports keep only a few",
            { { 'g', 0, "velmora://localhost/a" }, { 'g', 0, page }, { 'g', 0, page }, { 'g', 0, page },
                { 'g', 0, page }, { 'g', 0, page }, { 'g', 0, page }, { 'g', 0, page }, { 'g', 0, page },
                { 't', 1, "velmora://localhost/a", false } } },
    };
    AddressGrants::Clock::time_point const start {};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        AddressGrants grants(top_navigation_lifetime);
        for (auto const& step : c.steps) {
            auto now = start + std::chrono::milliseconds(step.at);
            if (step.kind == 'g')
                grants.grant(step.address, now);
            else
                EXPECT_EQ(grants.take(step.address, now), step.granted) << step.address << " at " << step.at << " ms";
        }
    }
}

} // namespace
