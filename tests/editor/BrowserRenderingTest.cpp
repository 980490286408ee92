// The browsers' rendering chosen by the display: on an X server whose OpenGL the processor draws
// (Xvfb's llvmpipe), Qt Quick's software renderer; a backend named in the environment is kept. The test
// runs itself on a display of its own, in a process where no browser has been made yet.
#include "support/OwnDisplay.h"

#include "editor/BrowserRendering.h"

#include <QQuickWindow>
#include <gtest/gtest.h>

TEST(BrowserRendering, ADisplayDrawnByTheProcessorGetsTheSoftwareRendererUnlessTheEnvironmentNamesOne)
{
    if (!qytest::onOwnDisplay()) {
        qytest::runOnOwnDisplay();
        return;
    }
    ASSERT_NE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    qputenv("QSG_RHI_BACKEND", "opengl");
    editor::chooseBrowserRendering();
    EXPECT_NE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software")) << "the environment's choice is kept";
    qunsetenv("QSG_RHI_BACKEND");
    editor::chooseBrowserRendering();
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
}
