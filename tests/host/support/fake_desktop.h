#pragma once

// A desktop state built from fakes: what a command does in a test stays in memory or below a
// temporary folder, and never reaches the real system (no client is started, nothing is opened or
// downloaded, no credential or registry value of the user is touched).

#include "desktop/desktop_state.h"
#include "support/fake_app_source.h"
#include "support/memory_credential_store.h"
#include "support/recording_opener.h"
#include "support/temp_folder.h"

#include <memory>

namespace velmora::testing {

class FakeDesktop {
public:
    FakeDesktop();
    FakeDesktop(FakeDesktop const&) = delete;
    FakeDesktop& operator=(FakeDesktop const&) = delete;

    // A fresh set of services over this desktop's fakes, for a state the test keeps elsewhere (an
    // application's managed state).
    DesktopServices services();
    // The desktop's own state, made from services().
    DesktopState& state() { return *m_state; }

    // Declared before the state, which borrows them.
    TempFolder folder; // the registry's files and the media folder
    FakeAppSource apps;
    RecordingOpener opener;

private:
    std::unique_ptr<DesktopState> m_state;
};

} // namespace velmora::testing
