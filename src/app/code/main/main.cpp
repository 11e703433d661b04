#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    app.setApplicationName("VANTREL STUDIO");

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qml/Page/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return -1;
    window->setTitle("VANTREL STUDIO");
    window->setMinimumSize(QSize(1124, 580));
    window->resize(1440, 760);
    window->show();
    return app.exec();
}
