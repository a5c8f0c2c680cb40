// Starts tarwin on the X display of the test (Xvfb), waits with a deadline until its window has
// been drawn, saves the window's part of the screen as PNG and ends tarwin.
//   tarwin_screenshot TARWIN OUT.png
// The screen's ground is black (Xvfb -br), so the window is the box of pixels that are not.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <cstdio>

namespace {

QRect drawn_box(const QImage& screen) {
  QRect box;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x)
      if ((screen.pixel(x, y) & 0xFFFFFFu) != 0) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fputs("usage: tarwin_screenshot TARWIN OUT.png\n", stderr);
    return 2;
  }
  QProcess tarwin;
  tarwin.start(QString::fromLocal8Bit(argv[1]), {});
  if (!tarwin.waitForStarted(10000)) {
    std::fprintf(stderr, "tarwin did not start: %s\n", qPrintable(tarwin.errorString()));
    return 1;
  }
  // The window counts as shown once two grabs a moment apart agree and hold more than ground.
  QImage last;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 20000) {
    QCoreApplication::processEvents();
    QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (!last.isNull() && now == last) {
      QRect box = drawn_box(now);
      if (box.width() >= 200 && box.height() >= 150) {
        tarwin.kill();
        tarwin.waitForFinished();
        if (!now.copy(box).save(QString::fromLocal8Bit(argv[2]))) return 1;
        std::printf("tarwin window %dx%d at %d,%d shown after %lld ms\n", box.width(), box.height(),
                    box.x(), box.y(), static_cast<long long>(clock.elapsed()));
        return 0;
      }
    }
    if (tarwin.state() == QProcess::NotRunning) {
      std::fprintf(stderr, "tarwin ended before its window was shown: %s\n",
                   tarwin.readAllStandardError().constData());
      return 1;
    }
    last = now;
    QThread::msleep(200);
  }
  tarwin.kill();
  tarwin.waitForFinished();
  std::fputs("tarwin's window was not shown within 20 s\n", stderr);
  return 1;
}
