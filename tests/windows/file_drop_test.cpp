// Files dragged onto a window with the system's own drag loop: the page hears of the drag as it
// enters, moves and drops, with every path handed on; a drag that carries no files is refused.

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/windows/file_drop.h"

namespace {

using namespace velmora;

// What another program's drag carries: CF_HDROP with the given paths, or nothing of ours.
class Dragged final : public IDataObject {
public:
    explicit Dragged(std::vector<std::wstring> paths, bool files = true)
        : m_paths(std::move(paths))
        , m_files(files)
    { }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; } // lives on the test's stack
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (QueryGetData(format) != S_OK)
            return DV_E_FORMATETC;
        std::wstring list;
        for (auto const& path : m_paths)
            list += path + L'\0';
        list += L'\0';
        std::size_t const bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        return m_files && format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                                                    : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::wstring> m_paths;
    bool m_files;
};

// The user's hand: holds the drag for a few turns of the system's loop, then lets go.
class Hand final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropSource)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override
    {
        if (++m_turns == 4) {
            // Moves a little over the window before the drop, as a hand does.
            POINT cursor;
            GetCursorPos(&cursor);
            SetCursorPos(cursor.x + 5, cursor.y + 5);
        }
        return m_turns < 8 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    int m_turns { 0 };
};

class DropWindow {
public:
    DropWindow()
    {
        OleInitialize(nullptr);
        WNDCLASSW window_class {};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"VelmoraDropTest";
        RegisterClassW(&window_class);
        m_window = CreateWindowExW(0, L"VelmoraDropTest", L"drop", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
            nullptr, window_class.hInstance, nullptr);
    }
    ~DropWindow()
    {
        m_registration.reset();
        DestroyWindow(m_window);
        OleUninitialize();
    }

    std::vector<FileDragEvent> drag(IDataObject& data, DWORD* effect)
    {
        std::vector<FileDragEvent> seen;
        auto registration
            = FileDropRegistration::create(m_window, [&](FileDragEvent const& event) { seen.push_back(event); });
        EXPECT_TRUE(registration.ok()) << (registration.ok() ? "" : registration.error().text);
        SetCursorPos(150, 150); // 50, 50 inside the window's client area
        Hand hand;
        DoDragDrop(&data, &hand, DROPEFFECT_COPY, effect);
        return seen;
    }

private:
    HWND m_window { nullptr };
    std::unique_ptr<FileDropRegistration> m_registration;
};

TEST(FileDrop, DraggedFilesReachThePageWithEveryPathAsTheyEnterMoveAndDrop)
{
    DropWindow window;
    Dragged files({ L"C:\\users\\ana\\informe final.pdf", L"C:\\users\\ana\\carpeta", L"C:\\ñandú.txt" });
    DWORD effect = DROPEFFECT_NONE;
    auto seen = window.drag(files, &effect);
    ASSERT_GE(seen.size(), 2u);
    std::vector<std::string> const paths { "C:\\users\\ana\\informe final.pdf", "C:\\users\\ana\\carpeta",
        "C:\\\xC3\xB1"
        "and\xC3\xBA.txt" };
    EXPECT_EQ(seen.front().kind, FileDragKind::enter);
    EXPECT_EQ(seen.front().paths, paths);
    EXPECT_EQ(seen.front().position, (PhysicalPosition { 50, 50 }));
    EXPECT_EQ(seen.back().kind, FileDragKind::drop);
    EXPECT_EQ(seen.back().paths, paths);
    EXPECT_EQ(seen.back().position, (PhysicalPosition { 55, 55 }));
    for (std::size_t i = 1; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i].kind, FileDragKind::over);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
}

TEST(FileDrop, ADragWithoutFilesIsRefusedAndThePageHearsNothing)
{
    DropWindow window;
    Dragged text({}, false);
    DWORD effect = DROPEFFECT_COPY;
    auto seen = window.drag(text, &effect);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
}

} // namespace
