// Another X client's window for the end-to-end cases to give the keyboard
// to, as a notification or another program's dialog takes it: a small window
// at the given place, until the case kills it.
//
//     e2e_focus_window X Y

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e_focus_window X Y\n");
        return 2;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pondra e2e focus window"));
    window.setFixedSize(120, 80);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::darkBlue));
    window.move(QString::fromLatin1(argv[1]).toInt(), QString::fromLatin1(argv[2]).toInt());
    window.show();
    // A case that never ends it leaves nothing behind.
    QTimer::singleShot(120000, &application, &QApplication::quit);
    return application.exec();
}
