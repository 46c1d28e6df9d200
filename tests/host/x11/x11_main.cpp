// GTK is initialised once on the main thread, which plays the event loop's part in these suites.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no X display: run these under xvfb-run\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
