// Framebuffer read-back through Qt's OpenGL on Mesa under Xvfb.
#include "VnMediaConvert.h"
#include "VnTestSupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

namespace {

// The context is made current on an offscreen surface, so the tests draw without a window. Each
// test builds its framebuffer object after SetUp, because that needs a current context. Members
// are destroyed in reverse order, so the context goes before the surface it was used with.
class GlReadBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface_.create();
        ASSERT_TRUE(context_.create());
        ASSERT_TRUE(context_.makeCurrent(&surface_));
        gl_ = context_.functions();
    }
    void TearDown() override { context_.doneCurrent(); }

    // Red below, green in the top `greenRows` rows (GL rows count from the bottom).
    void paint(int width, int height, int greenRows)
    {
        gl_->glDisable(GL_SCISSOR_TEST);
        gl_->glClearColor(1, 0, 0, 1);
        gl_->glClear(GL_COLOR_BUFFER_BIT);
        gl_->glEnable(GL_SCISSOR_TEST);
        // A clear only touches the scissor box. With height 20 and 5 green rows the box starts at
        // y = 15 and covers GL rows 15 to 19, which are the top of the picture.
        gl_->glScissor(0, height - greenRows, width, greenRows);
        gl_->glClearColor(0, 1, 0, 1);
        gl_->glClear(GL_COLOR_BUFFER_BIT);
        gl_->glDisable(GL_SCISSOR_TEST);
        gl_->glFinish();
    }

    QOffscreenSurface surface_;
    QOpenGLContext context_;
    QOpenGLFunctions* gl_ = nullptr;
};

TEST_F(GlReadBack, FramebufferComesBackTopRowFirst)
{
    const QSize size(37, 20);  // an odd width: rows of 148 bytes
    QOpenGLFramebufferObject fbo(size);
    ASSERT_TRUE(fbo.bind());
    paint(size.width(), size.height(), 5);

    for (const QImage& img :
         {FFTConvertUtil::snapshot(&context_, size), FFTConvertUtil::snapshotFBO(int(fbo.handle()), size)}) {
        ASSERT_EQ(img.size(), size);
        EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 255, 0));
        // Rows 4 and 5 lie on either side of the colour edge, so a flip or a shift by one row
        // fails here. Column 36 is the last one and also shows a wrong row stride.
        EXPECT_EQ(img.pixelColor(36, 4), QColor(0, 255, 0));
        EXPECT_EQ(img.pixelColor(36, 5), QColor(255, 0, 0));
        EXPECT_EQ(img.pixelColor(0, 19), QColor(255, 0, 0));
    }
}

TEST_F(GlReadBack, PendingErrorsAreLoggedByNameAndBadInputsGiveNothing)
{
    QOpenGLFramebufferObject fbo(QSize(8, 8));
    ASSERT_TRUE(fbo.bind());
    paint(8, 8, 4);
    vn::test::LogCapture log;
    // GL keeps this error flag set until somebody reads it, so the read-back that follows finds
    // it. It must log the name and still return the picture.
    gl_->glEnable(0x1234);  // not a capability: GL_INVALID_ENUM
    const QImage img = FFTConvertUtil::snapshotFBO(int(fbo.handle()), QSize(8, 8));
    EXPECT_EQ(img.size(), QSize(8, 8));
    EXPECT_TRUE(log.contains("GL_INVALID_ENUM"));

    EXPECT_TRUE(FFTConvertUtil::snapshotFBO(0, QSize(8, 8)).isNull());
    EXPECT_TRUE(FFTConvertUtil::snapshotFBO(-3, QSize(8, 8)).isNull());
    EXPECT_TRUE(FFTConvertUtil::snapshot(nullptr, QSize(8, 8)).isNull());
    EXPECT_TRUE(FFTConvertUtil::snapshot(&context_, QSize(0, 8)).isNull());
    EXPECT_STREQ(FFTConvertUtil::glErrorName(0x0505), "GL_OUT_OF_MEMORY");
    EXPECT_STREQ(FFTConvertUtil::glErrorName(0x1), "(ERROR: Unknown Error Enum)");
}

}  // namespace
