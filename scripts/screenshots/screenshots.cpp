// Opens the main window as the program does at start-up and saves a picture
// of each of its three pages: page1.png, page2.png, page3.png in the folder
// given as the one argument.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWindow>
#include <cstdio>

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Window1.h"
#include "platform/Controls.h"
#include "signalling/CodanThread.h"

namespace {

void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));

  mirovox::_Startup();
  mirovox::App().SetStartValues();
  mirovox::App().ReadPrefs();
  class mirovox::Window1* w = mirovox::Window1();
  w->Show();
  QElapsedTimer t;
  t.start();
  while (!(w->windowHandle() && w->windowHandle()->isExposed()) && t.elapsed() < 5000) Settle(20);
  Settle(300);

  int status = 0;
  for (int page = 0; page < 3; ++page) {
    w->TabPanel1()->SetValue(page);
    Settle(200);
    const QString file = out.filePath(QString("page%1.png").arg(page + 1));
    if (!w->grab().save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      status = 1;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }

  mirovox::signalling::CodanThread::WaitForAll();
  mirovox::ReleaseWindow1();
  mirovox::ReleaseMenuBar1();
  return status;
}
