#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("無題 - Wendrel"));
  window.resize(620, 500);
  window.show();
  return app.exec();
}
