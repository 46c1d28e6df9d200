#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: OLE drag-and-drop (ole32) with the dragged files as CF_HDROP (shell32).

#include "platform/windows/file_drop.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_text.h"

#include <ole2.h>
#include <shellapi.h>

#include <atomic>

namespace velmora {

namespace {

// The files a drag carries, as the system hands them over; none when it carries no files.
std::vector<std::string> dropped_paths(IDataObject* data)
{
    std::vector<std::string> paths;
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (!data || FAILED(data->GetData(&format, &medium)))
        return paths;
    if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        UINT const count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            UINT const length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(std::size_t(length) + 1, L'\0');
            DragQueryFileW(drop, i, path.data(), length + 1);
            path.resize(length);
            // Folders and files alike are handed on; none of them is read here.
            if (!path.empty())
                paths.push_back(win::to_utf8(path));
        }
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return paths;
}

class FileDropTarget final : public IDropTarget {
public:
    FileDropTarget(HWND window, FileDragSink sink)
        : m_window(window)
        , m_sink(std::move(sink))
    { }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG const left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) override
    {
        m_drag.begin(DragOrigin::outside);
        m_drag.motion(position(point));
        m_takes_files = report(m_drag.paths_received(dropped_paths(data)));
        return answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override
    {
        report(m_drag.motion(position(point)));
        return answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        // A drop here never comes after a leave, so the leave is final at once.
        m_drag.leave();
        report(m_drag.settle_leave());
        m_takes_files = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL point, DWORD* effect) override
    {
        bool const took = report(m_drag.drop(position(point)));
        m_takes_files = false;
        if (effect)
            *effect = took ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

private:
    bool report(std::optional<FileDragEvent> const& event)
    {
        if (event && m_sink)
            m_sink(*event);
        return event.has_value();
    }

    HRESULT answer(DWORD* effect) const
    {
        if (effect)
            *effect = m_takes_files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

    PhysicalPosition position(POINTL point) const
    {
        POINT client { point.x, point.y };
        ScreenToClient(m_window, &client);
        return { int(client.x), int(client.y) };
    }

    HWND m_window;
    FileDragSink m_sink;
    FileDrag m_drag;
    bool m_takes_files { false };
    std::atomic<ULONG> m_references { 1 };
};

} // namespace

Result<std::unique_ptr<FileDropRegistration>> FileDropRegistration::create(HWND window, FileDragSink sink)
{
    auto* target = new FileDropTarget(window, std::move(sink));
    HRESULT const registered = RegisterDragDrop(window, target);
    if (FAILED(registered)) {
        target->Release();
        return win::os_error(DWORD(registered));
    }
    return std::unique_ptr<FileDropRegistration>(new FileDropRegistration(window, target));
}

FileDropRegistration::FileDropRegistration(HWND window, IDropTarget* target)
    : m_window(window)
    , m_target(target)
{ }

FileDropRegistration::~FileDropRegistration()
{
    RevokeDragDrop(m_window);
    m_target->Release();
}

} // namespace velmora
