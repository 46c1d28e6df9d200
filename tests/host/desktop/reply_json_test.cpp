/*
 * Tests how command outcomes become replies: a success carries compact JSON text, an error its
 * message as plain text without JSON quoting. A reply log collects the answers in the order they
 * were given, so they can be compared by position with a table.
 */
#include "desktop/reply_json.h"

#include "support/reply_log.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

// A local type with these two fields is enough for app_entry_list_json, which is not tied to the
// program's own entry type.
struct Shortcut {
    std::string name;
    std::string path;
};

TEST(ReplyJson, AppEntriesKeepTheirKeyOrderAndTheBodysOrder)
{
    std::vector<Shortcut> const entries { { "Zeta", "/apps/zeta.desktop" }, { "Año \"Nuevo\"", "/apps/a.desktop" } };
    EXPECT_EQ(write_json(app_entry_list_json(std::span<Shortcut const>(entries))),
        R"([{"name":"Zeta","path":"/apps/zeta.desktop"},{"name":"Año \"Nuevo\"","path":"/apps/a.desktop"}])");
    EXPECT_EQ(write_json(app_entry_list_json(std::span<Shortcut const>())), "[]");
}

TEST(ReplyJson, OutcomesBecomeOneAnswer)
{
    velmora::testing::ReplyLog log;
    // The parameter is auto because the outcomes have different result types; each call takes a
    // fresh reply from the log.
    auto answer_with = [&](auto outcome) {
        auto reply = log.reply();
        answer(reply, outcome);
    };
    answer_with(Result<void>());
    answer_with(Result<Json>(Json("conectado")));
    answer_with(Result<Json>(Json(nullptr)));
    answer_with(Result<OrderedJson>(OrderedJson::array()));
    answer_with(Result<Json>(make_error("no encontré 'x' entre tus apps instaladas")));
    answer_with(Result<void>(make_error("sin \"ventana\" stage")));

    auto results = log.results();
    // The loop below uses this size to index expected, so a wrong count must end the test here.
    ASSERT_EQ(results.size(), 6u);
    std::pair<bool, char const*> const expected[] = {
        { true, "null" },
        { true, R"("conectado")" },
        { true, "null" },
        { true, "[]" },
        { false, "no encontré 'x' entre tus apps instaladas" },
        { false, "sin \"ventana\" stage" },
    };
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].ok, expected[i].first) << i;
        EXPECT_EQ(results[i].text, expected[i].second) << i;
    }
}

} // namespace
