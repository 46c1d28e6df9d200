#include "desktop/startup_callbacks.h"

namespace velmora {

// A later start brings the main window forward; its file reaches the pages once the hand-over of
// files lands.
void handle_second_instance(App& app, std::vector<std::string>, std::string)
{
    if (auto* main = app.window("main")) {
        main->unminimize();
        main->show();
        main->focus();
    }
}

} // namespace velmora
