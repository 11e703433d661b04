// Queues `count` writes of {"n": i} to the file named by the first argument and leaves main
// at once: the writes still queued must be written by the time the process has ended.
#include "FileStoreManager.h"

#include <QJsonObject>
#include <QString>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    // A large document: each write takes a while, so the queue is still long at the end.
    QJsonObject padding;
    for (int k = 0; k < 2000; ++k)
        padding.insert(QStringLiteral("k%1").arg(k), QStringLiteral("padding padding padding %1").arg(k));
    for (int i = 0; i < count; ++i) {
        QJsonObject o = padding;
        o.insert(QStringLiteral("n"), i);
        FileStoreManager::writeJsonDocumentLater(path, QJsonDocument(o));
    }
    return 0;
}
