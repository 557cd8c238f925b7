#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mindtessel2"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Mindtessel2"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
