/*
 * Builds the services a DesktopState needs from small fakes that either keep their state in
 * memory, work below the temporary folder or answer with a fixed error. The constructor passes one
 * set of services straight to its own state, and a test may ask for further sets. Those sets share
 * the folder, the program list and the opener, but each has its own credential store and autostart
 * flag.
 */
#include "support/fake_desktop.h"

#include "platform/linux/file_registry.h"

namespace velmora::testing {

namespace {

// The client is never where it is looked for, so every mesh sequence fails at its first run.
class AbsentMeshClient final : public MeshPlatform {
public:
    explicit AbsentMeshClient(std::filesystem::path folder)
        : m_client((folder / "no-netbird").string())
    { }
    std::string locate_client() override { return m_client; }
    bool service_runs_client(std::string const&) override { return false; }
    void set_up_service(std::string const&) override { }
    void sleep_seconds(unsigned) override { }

private:
    std::string m_client;
};

// Starts disabled and remembers the last change, so a test can read back what a command switched.
class MemoryAutostart final : public Autostart {
public:
    Result<bool> is_enabled() override { return m_enabled; }
    Result<void> enable() override
    {
        m_enabled = true;
        return {};
    }
    Result<void> disable() override
    {
        m_enabled = false;
        return {};
    }

private:
    bool m_enabled { false };
};

// Fails before touching the target path, so no partial file is left behind.
class RefusingDownloader final : public Downloader {
public:
    Result<void> download(std::string const&, std::filesystem::path const&) override
    {
        return make_error("no se pudo descargar (sin red en la prueba)");
    }
};

} // namespace

FakeDesktop::FakeDesktop()
    : m_state(std::make_unique<DesktopState>(services()))
{ }

DesktopServices FakeDesktop::services()
{
    // Static because the download services are handed this object by name each time they are made,
    // long after this function has returned.
    static RefusingDownloader downloader;
    DesktopServices services;
    services.mesh = std::make_unique<MeshService>(std::make_unique<AbsentMeshClient>(folder.path()));
    services.credentials = std::make_unique<MemoryCredentialStore>();
    services.registry = create_file_registry(folder.path() / "registry");
    services.autostart = std::make_unique<MemoryAutostart>();
    // Plain pointers into this object, as is the captured this below: the services must not be
    // used after the FakeDesktop is gone.
    services.apps = &apps;
    services.opener = &opener;
    services.open_screen
        = []() -> Result<std::unique_ptr<ScreenCapture>> { return make_error("sin pantalla en la prueba"); };
    services.program_path = []() -> Result<std::string> { return std::string("/opt/velmora/velmora"); };
    services.media_downloads = [this] { return MediaDownloadServices { folder.path() / "media", downloader, opener }; };
    services.sleep = [](std::chrono::milliseconds) {};
    return services;
}

} // namespace velmora::testing
