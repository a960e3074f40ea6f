/*
 * Renders the simulated screens to a PNG, reads it back and compares single pixels. Windows come
 * from two sources: plain server windows with their own draw function, and AppKit windows with
 * real views. Screen positions count up from the bottom, picture rows count down from the top, so
 * each sampled point is converted by hand. The picture covers all screens together, which also
 * shifts x when a screen lies left of the first.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/graphics/NSImage.h"
#include "platform/sim/windowserver/WindowServer.h"
#include "tests/support/SimulatedMac.h"

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A square PNG of one colour, `pixels` wide.
std::vector<std::uint8_t> solidPNG(int pixels, double r, double g, double b) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels), &cairo_surface_destroy);
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<std::uint8_t> bytes;
  // Cairo delivers the file in pieces, and each is appended to the vector. The lambda can't
  // capture, because it has to convert to a C function pointer, so the vector travels through the
  // closure argument.
  cairo_surface_write_to_png_stream(
      surface.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

struct Pixel {
  int r, g, b;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

class RenderingTest : public testing_support::SimulatedMacTest {
 protected:
  sim::WindowServer& server() { return mac().service<sim::WindowServer>(); }

  // A window of another process that paints its frame in one colour.
  void paintedWindow(CGRect frame, double r, double g, double b) {
    sim::ServerWindow window;
    window.frame = frame;
    window.visible = true;
    const CGRect first = mac().screens.front();
    // Captures by value, since the function runs during a later render, when the arguments of this
    // call are gone.
    window.draw = [=](cairo_t* cr) {
      // The context's origin is the first screen's top left corner. On a screen 300 high, a frame
      // at y 20 with height 200 has its top at 220 and is drawn from y = 80.
      cairo_rectangle(cr, frame.origin.x - first.origin.x, CGRectGetMaxY(first) - CGRectGetMaxY(frame),
                      frame.size.width, frame.size.height);
      cairo_set_source_rgb(cr, r, g, b);
      cairo_fill(cr);
    };
    server().addWindow(std::move(window));
  }

  Surface render() {
    auto path = (folder.path() / "screen.png").string();
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value.
    EXPECT_TRUE(server().renderPNG(path));
    return Surface(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
  }

  static Pixel at(const Surface& surface, int x, int y) {
    // Pending drawing has to reach the memory before it is read. A pixel is one 32-bit number in
    // the machine's byte order, so shifting works on any platform; alpha is ignored.
    cairo_surface_flush(surface.get());
    auto* row = cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
    std::uint32_t argb = reinterpret_cast<std::uint32_t*>(row)[x];
    return {int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff)};
  }

  testing_support::TemporaryFolder folder;
};

TEST_F(RenderingTest, OverlayIconIsDrawnOverTheWindowBelowWhereverTheScreensLie) {
  // A second screen left of the first one widens the picture; the first screen's top stays the top.
  mac().screens = {CGRectMake(0, 0, 400, 300), CGRectMake(-200, 0, 200, 150)};
  paintedWindow(CGRectMake(20, 20, 300, 200), 0, 0, 1);

  auto overlay = NSWindow::windowWithContentRect(CGRectMake(50, 50, 200, 100), NSWindowStyleMaskBorderless);
  // With a clear background, no opacity and no shadow, the overlay leaves the window below visible
  // everywhere except under the icon.
  overlay->setBackgroundColor(NSColor::clearColor());
  overlay->setOpaque(false);
  overlay->setHasShadow(false);
  // The floating level keeps the overlay above windows of the normal level.
  overlay->setLevel(NSFloatingWindowLevel);
  // The icon's place is given on the screen and converted for the view: (60, 60) in a window at
  // (50, 50) becomes (10, 10).
  auto icon = std::make_shared<NSImageView>(overlay->convertRectFromScreen(CGRectMake(60, 60, 16, 16)));
  auto bytes = solidPNG(32, 1, 0, 0);  // 32 points: drawn scaled down into the 16-point view
  icon->setImage(NSImage::initWithData(bytes));
  ASSERT_TRUE(icon->image());
  overlay->contentView()->addSubview(icon);
  overlay->orderFront(nullptr);

  auto picture = render();
  ASSERT_EQ(cairo_image_surface_get_width(picture.get()), 600);
  ASSERT_EQ(cairo_image_surface_get_height(picture.get()), 300);
  // Screen (x, y) is picture (x + 200, 300 - y).
  EXPECT_EQ(at(picture, 200 + 68, 300 - 68), (Pixel{255, 0, 0}));
  EXPECT_EQ(at(picture, 200 + 80, 300 - 68), (Pixel{0, 0, 255}));   // beside the icon: the window below
  EXPECT_EQ(at(picture, 200 + 68, 300 - 80), (Pixel{0, 0, 255}));   // above it
  EXPECT_NE(at(picture, 200 + 10, 300 - 10), (Pixel{0, 0, 255}));    // the desktop
  EXPECT_EQ(at(picture, 10, 10), (Pixel{0, 0, 0}));                  // off every screen

  // With the overlay gone, the pixel that was red must show the window below.
  overlay->orderOut(nullptr);
  EXPECT_EQ(at(render(), 200 + 68, 300 - 68), (Pixel{0, 0, 255}));
}

TEST_F(RenderingTest, TitledWindowShowsItsBackgroundAndAnOnCheckBox) {
  mac().screens = {CGRectMake(0, 0, 400, 300)};
  auto window = NSWindow::windowWithContentRect(CGRectMake(50, 50, 300, 200),
                                                NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
  window->setBackgroundColor(NSColor::whiteColor());
  auto checkbox = NSButton::checkboxWithTitle("Show icons", nullptr, "");
  checkbox->setFrame(CGRectMake(20, 20, 150, 18));
  checkbox->setState(NSControlStateValueOn);
  window->contentView()->addSubview(checkbox);
  window->orderFront(nullptr);

  auto picture = render();
  // Screen point (300, 150) lies in the content area, right of the checkbox, which ends at x = 50
  // + 20 + 150 = 220.
  EXPECT_EQ(at(picture, 300, 300 - 150), (Pixel{255, 255, 255}));
  // The box left of the title is filled when on (screen x 72 to 86; picture y 214 to 228), away
  // from its check mark.
  Pixel box = at(picture, 84, 226);
  // Loose limits for a blue fill, so the test doesn't depend on the exact shade.
  EXPECT_LT(box.r, 128);
  EXPECT_GT(box.b, 200);
}

}  // namespace
