// The system clipboard as Unicode text: round trips, the error kinds, and putting back what the
// user had.

#include <windows.h>

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <variant>

#include "platform/clipboard.h"

namespace {

using namespace velmora;

// What was on the clipboard as text before the test, put back after it.
class ClipboardText : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto created = create_clipboard();
        ASSERT_TRUE(created.ok());
        m_clipboard = std::move(created).value();
        m_saved = m_clipboard->read_text();
    }

    void TearDown() override
    {
        if (auto const* text = std::get_if<std::string>(&m_saved))
            (void)m_clipboard->write_text(*text);
    }

    // Puts raw UTF-16 units on the clipboard, as another program might.
    static void place_units(std::wstring const& units)
    {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (units.size() + 1) * sizeof(wchar_t));
        ASSERT_NE(memory, nullptr);
        auto* data = static_cast<wchar_t*>(GlobalLock(memory));
        std::copy(units.begin(), units.end(), data);
        data[units.size()] = L'\0';
        GlobalUnlock(memory);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        bool const placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        CloseClipboard();
        if (!placed)
            GlobalFree(memory);
        ASSERT_TRUE(placed);
    }

    static std::wstring units_on_clipboard()
    {
        std::wstring units;
        if (!OpenClipboard(nullptr))
            return L"<occupied>";
        if (HANDLE const handle = GetClipboardData(CF_UNICODETEXT)) {
            if (auto const* data = static_cast<wchar_t const*>(GlobalLock(handle))) {
                units = data;
                GlobalUnlock(handle);
            }
        }
        CloseClipboard();
        return units;
    }

    static ClipboardError::Kind kind_of(ClipboardResult<std::string> const& result)
    {
        auto const* error = std::get_if<ClipboardError>(&result);
        return error ? error->kind : ClipboardError::Kind::unknown;
    }

    std::unique_ptr<Clipboard> m_clipboard;
    ClipboardResult<std::string> m_saved { ClipboardError { ClipboardError::Kind::content_not_available, {} } };
};

TEST_F(ClipboardText, RoundTripsUnicodeTextAsUtf16ForOtherPrograms)
{
    struct Case {
        char const* text;
        wchar_t const* units;
    };
    Case const cases[] = {
        { "adi\xc3\xb3s, se\xc3\xb1or", L"adi\u00f3s, se\u00f1or" },
        { "\xe6\x97\xa5\xe6\x9c\xac \xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe", L"\u65e5\u672c \u0424\u043e\u0442\u043e" },
        { "\xf0\x9f\x98\x80 fuera del plano b\xc3\xa1sico", L"\U0001F600 fuera del plano b\u00e1sico" },
        { "l\xc3\xadneas\r\ncon\ttabulador", L"l\u00edneas\r\ncon\ttabulador" },
        { "", L"" },
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(std::holds_alternative<ClipboardDone>(m_clipboard->write_text(c.text))) << c.text;
        EXPECT_EQ(units_on_clipboard(), c.units) << c.text;
        auto const read = m_clipboard->read_text();
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
        EXPECT_EQ(std::get<std::string>(read), c.text);
    }
}

TEST_F(ClipboardText, PutsBackTheTextThatWasThereBefore)
{
    // What a paste does: save, write its own text, write the saved one back.
    place_units(L"lo del usuario: \u00bfqu\u00e9 tal?");
    auto const saved = m_clipboard->read_text();
    ASSERT_TRUE(std::holds_alternative<std::string>(saved));
    ASSERT_TRUE(std::holds_alternative<ClipboardDone>(m_clipboard->write_text("dictado \xc3\xa1gil")));
    ASSERT_TRUE(std::holds_alternative<ClipboardDone>(m_clipboard->write_text(std::get<std::string>(saved))));
    EXPECT_EQ(units_on_clipboard(), L"lo del usuario: \u00bfqu\u00e9 tal?");
}

TEST_F(ClipboardText, ReadsAnothersTextUpToItsFirstNul)
{
    place_units(std::wstring(L"hola\0resto", 10));
    auto const read = m_clipboard->read_text();
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read), "hola");
}

TEST_F(ClipboardText, ReportsEachKindOfFailure)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(kind_of(m_clipboard->read_text()), ClipboardError::Kind::content_not_available);

    std::wstring lone = L"roto ";
    lone += wchar_t(0xD83D); // half of a surrogate pair
    place_units(lone);
    EXPECT_EQ(kind_of(m_clipboard->read_text()), ClipboardError::Kind::conversion_failure);

    // Text that is not UTF-8 never reaches the clipboard: the user's text stays.
    place_units(L"intacto");
    auto const refused = m_clipboard->write_text("\xff\xfe");
    ASSERT_TRUE(std::holds_alternative<ClipboardError>(refused));
    EXPECT_EQ(std::get<ClipboardError>(refused).kind, ClipboardError::Kind::conversion_failure);
    EXPECT_EQ(units_on_clipboard(), L"intacto");
}

// Another program's thread that keeps the clipboard open through a window of its own, as a
// clipboard viewer or a slow copy would.
class ClipboardHolder {
public:
    ClipboardHolder()
        : m_thread([this] { hold(); })
    {
        while (m_stage == 0)
            Sleep(1);
    }
    ~ClipboardHolder() { release(); }
    ClipboardHolder(ClipboardHolder const&) = delete;
    ClipboardHolder& operator=(ClipboardHolder const&) = delete;

    bool holding() const { return m_stage == 1; }
    void release()
    {
        if (m_stage == 1)
            m_stage = 2;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void hold()
    {
        HWND const window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!window || !OpenClipboard(window)) {
            m_stage = -1;
            if (window)
                DestroyWindow(window);
            return;
        }
        m_stage = 1;
        for (int i = 0; i < 1000 && m_stage == 1; ++i) // bounded: at most about 10 s
            Sleep(10);
        CloseClipboard();
        DestroyWindow(window);
    }

    std::atomic<int> m_stage { 0 };
    std::thread m_thread;
};

TEST_F(ClipboardText, ReportsAClipboardHeldByAnotherParty)
{
    ClipboardHolder holder;
    ASSERT_TRUE(holder.holding());

    EXPECT_EQ(kind_of(m_clipboard->read_text()), ClipboardError::Kind::occupied);
    auto const written = m_clipboard->write_text("no entra");
    ASSERT_TRUE(std::holds_alternative<ClipboardError>(written));
    EXPECT_EQ(std::get<ClipboardError>(written).kind, ClipboardError::Kind::occupied);

    holder.release();
    EXPECT_TRUE(std::holds_alternative<ClipboardDone>(m_clipboard->write_text("ya entra")));
}

} // namespace
